/*
 * Decides between the PC's sound and the microphone, then which application to single out;
 * capture_app asks pc_sound first, so a microphone session ignores any application name.
 */
#include "settings/derived/sound_input.h"

#include "base/unicode.h"

namespace tavro::app::settings {

bool pc_sound(const Settings& settings) { return !(settings.source == "mic" && settings.profile != "viewing"); }

std::optional<std::string> capture_app(const Settings& settings) {
  if (!pc_sound(settings)) return std::nullopt;
  const std::string_view app =
      base::trim_white_space(settings.profile == "viewing" ? settings.viewing_app : settings.meeting_app);
  if (app.empty()) return std::nullopt;
  return std::string(app);
}

}  // namespace tavro::app::settings
