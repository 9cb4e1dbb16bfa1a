#include "core/main_window.h"

#include "core/app.h"
#include "core/records/process_flags.h"

namespace tavro::app::core {

std::string main_window(const settings::Settings& settings, bool one_on_one) {
  const bool live_profile = settings.profile != "viewing" && settings.profile != "talk";
  if (settings.mode == "room" && (settings.room_view || one_on_one) && live_profile) return "room";
  return "captions";
}

std::string main_window(App& app) { return main_window(app.state().settings_in_force(), one_on_one()); }

}  // namespace tavro::app::core
