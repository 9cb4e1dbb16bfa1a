// The sessions the assists start of their own, beside the meeting's: the engine's live session over the
// program's engine services (its audio through the PulseAudio devices, one application's sound through the
// App's), started afresh for each run with no capture kept from another.
//
//   auto session = assist_session_starter(app)(std::move(config), {});
#pragma once

#include "engine_host/listening/session_handle.h"

namespace tavro::app::core {
class App;
}  // namespace tavro::app::core

namespace tavro::app::assist {

// assist_session_starter: the starter above, over the App's application sound.
engine_host::SessionStarter assist_session_starter(core::App& app);

}  // namespace tavro::app::assist
