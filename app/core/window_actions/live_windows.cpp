#include "core/window_actions/live_windows.h"

#include <utility>

#include "core/app.h"
#include "core/caption_window/app_bar.h"
#include "core/caption_window/notes_window.h"
#include "core/main_window.h"
#include "core/program_settings/modes.h"
#include "core/tray/tray.h"
#include "core/window_actions/window_open.h"
#include "settings/derived/features.h"

namespace tavro::app::core {

Result<void> emit_resume(App& app) {
  const std::string label = main_window(app);
  const bool existed = app.windows().exists(label);
  TAVRO_TRY(open(app, label));
  if (existed) {
    resume_asked(app, label);
    (void)app.emitter().emit_all("resume", nullptr);
  }
  return {};
}

void resume_task(App& app) {
  app.tasks().spawn([&app] {
    (void)emit_resume(app);
    tray_refresh(app);
  });
}

void open_task(App& app, std::string label) {
  app.tasks().spawn([&app, label = std::move(label)] { (void)open(app, label); });
}

void mode_menu_task(App& app) {
  app.tasks().spawn([&app] {
    const std::string label = main_window(app);
    const bool existed = app.windows().exists(label);
    if (!existed) mode_menu_asked(app);
    if (!open(app, label)) {
      // No page will load to take the flag: a later window must not open a menu nobody asked it for.
      if (!existed) mode_menu_asked(app, false);
      return;
    }
    if (existed) (void)app.emitter().emit_all("mode-menu", nullptr);
    tray_refresh(app);
  });
}

void switch_mode(App& app) {
  const std::string other = main_window(app) == "room" ? "captions" : "room";
  if (!app.windows().exists(other)) return;
  const Result<bool> shown = app.windows().visible(other);
  const bool was_visible = shown && *shown;
  if (other == "captions") app_bar_remove();
  (void)app.windows().destroy(other);
  if (was_visible) resume_task(app);
}

void caption_window_hide(App& app) {
  app_bar_remove();
  notes_window_hide(app);
  (void)app.windows().hide("captions");
}

settings::SettingsFollower room_protection_settings_follower(App& app) {
  return {.name = "room_protection", .follow = [&app](const settings::SettingsChange& change) {
            if (app.windows().exists("room")) {
              (void)app.windows().set_content_protected("room", settings::screen_capture_hidden(change.settings));
            }
          }};
}

settings::SettingsFollower room_view_settings_follower(App& app) {
  return {.name = "room_view",
          .when =
              [](const settings::SettingsChange& change) {
                return change.sets_off(settings::Effect::RoomView) || change.room_view_asked;
              },
          .follow = [&app](const settings::SettingsChange&) { switch_mode(app); },
          .unchanged = true};
}

}  // namespace tavro::app::core
