// The rule that decides whether an engine's model runs in this process or in the llama.cpp server child.
//
//   OpenerState state{.installed = in_process_runtime().opener().has_value()};
//   InProcessDecision decision = in_process_decision(config, state);
//   if (decision.where == InProcessDecision::Where::CannotRun) fail("this build cannot translate in its own process");
//   if (decision.reason) log_line("translate", decision.reason->display());
//
// A pure function; any thread.
#pragma once

#include <optional>

#include "translate/config/engine_config.h"
#include "translate/config/engine_status.h"

namespace tavro::translate {

// OpenerState: what the in-process runtime offers: an installed opener, none, or a status recorded against
// translation in this process (which then takes the place of the opener).
struct OpenerState {
  bool installed = false;
  std::optional<EngineStatus> recorded;

  friend bool operator==(const OpenerState&, const OpenerState&) = default;
};

struct InProcessDecision {
  enum class Where {
    InProcess,  // run in this process with the installed opener
    CannotRun,  // must run in this process, which cannot be done
    Server,     // run the server child
  };
  Where where = Where::Server;
  // Server only: why the model does not run in this process, when the configuration asked for it or holds a
  // model in memory.
  std::optional<InProcessReason> reason;

  friend bool operator==(const InProcessDecision&, const InProcessDecision&) = default;
};

// in_process_decision: the first rule that applies decides:
//   1. in_process_only: InProcess when an opener is installed and no status is recorded, else CannotRun;
//   2. an adapter_path: Server, no reason;
//   3. in_process_wanted: a device_name gives Server with the GpuChosen reason, else a recorded status gives
//      Server with that status's reason, else an installed opener gives InProcess, else Server with the
//      NotBuilt reason;
//   4. otherwise Server, with the InAppOff reason when a memory_model is configured and no reason otherwise.
// Every reason tells whether the configuration holds a memory_model.
InProcessDecision in_process_decision(const EngineConfig& config, const OpenerState& opener);

}  // namespace tavro::translate
