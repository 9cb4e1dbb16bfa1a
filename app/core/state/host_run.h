// An engine host as the engine slot holds it: the host's thread, its four flags and the sending end of its
// command channel (HostRun), what its body is given (HostStart), and the entry every host thread runs.
//
// A host is installed with EngineSlot::host_install ("core/state/engine_slot.h"); its thread runs
// engine_host_entry, which makes hosts follow each other strictly:
//
//   1. join the previous host's thread;   2. wait until the previous host's gate is open;
//   3. run the body unless this host was told to stop meanwhile;   4. open this host's gate.
//
// So the caller that installs a host never waits for the previous one, and no two host bodies ever run at
// the same time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/channel.h"
#include "base/error.h"
#include "base/thread.h"
#include "core/state/host_cells.h"
#include "core/state/host_gate.h"
#include "engine/shared_values.h"

namespace tavro::app::core {

// HostFlags: the flags of one host, shared between the slot and the host's thread.
struct HostFlags {
  engine::SharedFlag stop;       // the host must end now
  engine::SharedFlag ending;     // the user asked the session to end; the host winds down on its own
  engine::SharedFlag lingering;  // set by the host while it keeps an ended meeting open for questions
  engine::SharedFlag release;    // another feature needs the resources: a lingering host stops lingering
};

// host_flags_new: four new flags, all clear.
HostFlags host_flags_new();

// GlossaryUpdate: the one message of a host's command channel: the user's glossary and the account's team
// glossary, which the host hands on to its session together.
struct GlossaryUpdate {
  std::string glossary;
  std::string team_glossary;
};

// HostStart: what a host's body is given.
struct HostStart {
  HostFlags flags;
  base::Receiver<GlossaryUpdate> messages;  // closed once the slot lets go of the host
  std::uint64_t number = 0;                 // how many hosts were installed before this one
  HostCells cells;                          // the slot's shared cells
};

// HostBody: the work of a host, run on its thread; it should return soon after flags.stop rises or its
// channel closes. What it throws is caught by engine_host_entry.
using HostBody = std::function<void(HostStart)>;

struct HostEntry;

// HostThread: the thread of a host, and whether its work has returned.
class HostThread {
 public:
  HostThread() = default;
  HostThread(HostThread&&) noexcept = default;
  HostThread& operator=(HostThread&&) noexcept = default;

  // returned: the host's entry has returned (its gate is open, what it held released).
  bool returned() const { return engine::flag_is_set(returned_); }
  // join: waits until the thread has ended; nothing for a thread joined or let go already.
  void join() { thread_.join(); }
  // detach: lets the thread run on, never waited for.
  void detach() { thread_.detach(); }

 private:
  friend Result<HostThread> host_thread_spawn(HostEntry entry);

  base::Thread thread_;
  engine::SharedFlag returned_;
};

// HostRun: the installed host.
struct HostRun {
  base::Sender<GlossaryUpdate> sender;  // dropping it closes the host's channel
  HostFlags flags;
  HostThread thread;
};

// HostEntry: everything a host's thread starts with.
struct HostEntry {
  std::optional<HostThread> previous;   // the previous host's thread, joined first
  std::shared_ptr<Gate> previous_gate;  // waited on before the body runs; none for the first host
  std::shared_ptr<Gate> gate;           // this host's own gate, opened last
  HostStart start;
  HostBody body;
  engine::SharedFlag returned;  // raised once the body's data is released, just before the gate opens
};

// engine_host_entry: the four steps above, on the host's thread. A body that throws is reported on stderr
// ("engine host: internal error: ...") and the gate still opens; everything the entry was given is released
// before `returned` rises and the gate opens.
void engine_host_entry(HostEntry entry);

// host_thread_spawn: starts a host thread ("tavro-host") running engine_host_entry(entry), with its own
// `returned` flag. Fails with the thread start's error; nothing runs then.
[[nodiscard]] Result<HostThread> host_thread_spawn(HostEntry entry);

}  // namespace tavro::app::core
