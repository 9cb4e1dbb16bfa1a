// What the session start-up uses of the other side's lines work: the body of "tavro-others", which the
// caption worker starts through a deferred starter in sessions that take the other side's lines.
#pragma once

#include <memory>

#include "base/channel.h"
#include "engine/event.h"
#include "engine/session_config.h"
#include "engine/shared_values.h"
#include "engine/translation/restart/engine_slot.h"

namespace tavro::engine {

// OthersThreadInputs: what "tavro-others" owns.
struct OthersThreadInputs {
  SessionConfig config;
  base::Sender<Event> events;
  std::shared_ptr<SharedEngineSlot> engine_slot;
  SharedFlag stop;
};

class OtherSide {
 public:
  virtual ~OtherSide() = default;

  // others_thread_main: runs until the stop flag rises.
  virtual void others_thread_main(OthersThreadInputs inputs) = 0;
};

}  // namespace tavro::engine
