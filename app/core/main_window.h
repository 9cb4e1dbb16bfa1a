// main_window: the live window for the settings in force: "room" (the room view) or "captions" (the caption
// window).
#pragma once

#include <string>

#include "settings/record.h"

namespace tavro::app::core {

class App;

// main_window: "room" when `mode` is "room", either `room_view` or `one_on_one` is on, and the profile is
// neither "viewing" nor "talk"; "captions" otherwise.
std::string main_window(const settings::Settings& settings, bool one_on_one);

// main_window: for the settings in force and the process-wide one-on-one flag.
std::string main_window(App& app);

}  // namespace tavro::app::core
