// What a session listens to, from the settings: the PC's sound or the microphone, and the one application
// whose sound is taken instead of the whole PC's.
//
//   if (auto app = tavro::app::settings::capture_app(settings)) source.app = *app;   // e.g. "zoom"
#pragma once

#include <optional>
#include <string>

#include "settings/record.h"

namespace tavro::app::settings {

// pc_sound: whether the PC's sound is captured: false when `source` is "mic" and the profile is not
// "viewing" (a video always listens to the PC), true otherwise.
bool pc_sound(const Settings& settings);

// capture_app: the application to listen to instead of the whole PC's sound: `viewing_app` for a video and
// `meeting_app` otherwise, trimmed of white space; none when that is empty, or when the microphone is the
// source of a meeting or a talk.
std::optional<std::string> capture_app(const Settings& settings);

}  // namespace tavro::app::settings
