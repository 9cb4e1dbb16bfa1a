#include "core/tray_actions/shortcut_press.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/log.h"
#include "core/app.h"
#include "core/caption_window/band.h"
#include "core/main_window.h"
#include "core/tray/shortcut_keys.h"
#include "core/window_actions/live_windows.h"

namespace tavro::app::core {
namespace {

void emit(App& app, std::string_view event) { (void)app.emitter().emit_all(event, nullptr); }

}  // namespace

void on_shortcut(App& app, const platform::KeyAccelerator& pressed, bool released) {
  if (const auto& assist = app.assist_hooks().shortcut; assist && assist(app, pressed, released)) return;
  if (released) return;
  const settings::Settings copy = app.state().settings_in_force();
  const std::optional<std::uint8_t> action = shortcut_action_of(copy, pressed);
  if (!action) return;
  EngineSlot& engine = app.state().engine;
  switch (*action) {
    case kShowHide: {
      const std::string label = main_window(app);
      const Result<bool> shown = app.windows().exists(label) ? app.windows().visible(label) : Result<bool>(false);
      if (shown && *shown) {
        if (label == "captions") {
          caption_window_hide(app);
        } else {
          (void)app.windows().hide(label);
        }
      } else {
        resume_task(app);
      }
      break;
    }
    case kListen:
      if (engine.engine_alive()) {
        if (app.stop_listening()) app.stop_listening()(app);
      } else {
        resume_task(app);
      }
      break;
    case kPause: {
      const bool on = !engine.paused() || (!engine.engine_alive() && !engine.starting());
      if (app.pause_listening()) app.pause_listening()(app, on);
      break;
    }
    case kHistory:
      resume_task(app);
      emit(app, "toggle-history");
      break;
    case kModeMenu: mode_menu_task(app); break;
    case kAsk:
      if (copy.profile == "viewing") break;
      resume_task(app);
      emit(app, "ask-meeting");
      break;
    case kBandUnlock: band_unlock_toggle(app); break;
    case kMarkMoment:
      if (const auto& mark = app.meeting_hooks().mark_shortcut) mark(app);
      break;
    case kSelection:
      if (const auto& selection = app.assist_hooks().selection) selection(app);
      break;
    default:  // speak-to-type took its own above
      break;
  }
}

void shortcut_handler_install(App& app) {
  if (!app.global_keys()) return;
  auto keys = app.global_keys()(
      [&app](const platform::KeyAccelerator& pressed, bool released) { on_shortcut(app, pressed, released); });
  if (!keys) {
    base::log_line("shortcuts", keys.error().message);
    return;
  }
  app.state().shortcuts.install(std::move(*keys));
  shortcuts_register(app);
  // The windows may be up before the keys are grabbed; this line says when a press can reach the program.
  base::log_line("shortcuts", "the global keys are held");
}

}  // namespace tavro::app::core
