// What the session start-up uses of the refinement work: the device-side refinement thread
// ("tavro-refine-device"), which its own starter starts, detached, when the session asks for it and the
// process allows it. Refinement owns both the thread and its jobs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/channel.h"
#include "engine/event.h"
#include "engine/services/translation_engine.h"

namespace tavro::engine {

struct SessionConfig;  // "engine/session_config.h"

// RefineJob: one finished line to refine on the device.
struct RefineJob {
  std::uint64_t line_id = 0;
  std::string source;
  std::string target;
};

class Refinement {
 public:
  virtual ~Refinement() = default;

  // start_refine_device_thread: when `on` is set and the process allows it, starts the detached
  // "tavro-refine-device" thread with its own channel and returns the channel's sender; the thread ends
  // when every sender is gone. Otherwise starts nothing and returns none. A refused start is the starter's
  // own affair (none).
  virtual std::optional<base::Sender<RefineJob>> start_refine_device_thread(bool on, const SessionConfig& config,
                                                                            base::Sender<Event> events,
                                                                            const TermTables& terms) = 0;
};

}  // namespace tavro::engine
