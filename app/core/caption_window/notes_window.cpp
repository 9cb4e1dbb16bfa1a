/*
 * Keeps the notes window in step with the caption window: opening needs a visible caption window,
 * and any other request ends in a hide. notes_window_set makes, protects, places and shows it in
 * that order; notes_window_follow and notes_window_place move it afterwards, and the settings
 * follower renews its protection. Both outcomes are sent to the caption window by say_open, except
 * a failed creation, which returns before anything is sent.
 */
#include "core/caption_window/notes_window.h"

#include "core/app.h"
#include "core/caption_window/caption_dock.h"
#include "core/caption_window/caption_geometry.h"
#include "settings/derived/features.h"

namespace tavro::app::core {
namespace {

constexpr std::string_view kNotes = "notes";
constexpr std::string_view kCaptions = "captions";

// A failed visibility query counts as not shown.
bool shown(App& app, std::string_view label) {
  auto visible = app.windows().visible(label);
  return visible && *visible;
}

settings::Settings notes_settings_now(App& app) {
  return app.state_registered() ? app.state().settings_in_force() : settings::settings_default();
}

void say_open(App& app, bool open) { (void)app.emitter().emit_to(kCaptions, "notes-window", {{"open", open}}); }

}  // namespace

Result<void> notes_window_set(App& app, bool open) {
  if (!open || !shown(app, kCaptions)) {
    notes_window_hide(app);
    return {};
  }
  if (!app.windows().exists(kNotes)) {
    auto made = app.make_window(kNotes);
    // A window that turns out to be open already is as good as a new one, so only other errors go
    // back.
    if (!made && made.error().message != kWindowOpenAlready) return made;
  }
  (void)app.windows().set_content_protected(kNotes, settings::screen_capture_hidden(notes_settings_now(app)));
  // Placed before it is shown, so it does not first appear at an old position.
  notes_window_place(app);
  (void)app.windows().show(kNotes);
  (void)app.windows().focus(kNotes);
  say_open(app, true);
  return {};
}

CommandResult notes_window_command(const CommandContext& call) {
  TAVRO_TRY(notes_window_set(call.app, call.args.flag("open")));
  return nullptr;
}

void notes_window_follow(App& app) {
  if (app.windows().exists(kCaptions) && shown(app, kNotes)) notes_window_place(app);
}

void notes_window_hide(App& app) {
  if (app.windows().exists(kNotes) && shown(app, kNotes)) (void)app.windows().hide(kNotes);
  say_open(app, false);
}

void notes_window_protect(App& app, bool hidden) {
  if (app.windows().exists(kNotes)) (void)app.windows().set_content_protected(kNotes, hidden);
}

void notes_window_place(App& app) {
  auto caption = app.windows().placement(kCaptions);
  if (!caption) return;
  std::optional<Screen> screen;
  if (auto current = app.windows().screen_of(kCaptions)) {
    screen = *current;
  } else {
    // Without a screen for the caption window, the primary monitor supplies the work area and
    // scale.
    const ScreenList list = app.windows().screens();
    if (list.primary && *list.primary) {
      if (const Screen* primary = screen_named(list.screens, **list.primary)) screen = *primary;
    }
  }
  if (!screen) return;
  const WindowRect& outer = caption->outer;
  // Caps an unsigned side at INT32_MAX before the cast, so 3000000000 becomes 2147483647 and not a
  // negative number.
  const auto side = [](std::uint32_t v) { return static_cast<std::int32_t>(std::min<std::uint32_t>(v, INT32_MAX)); };
  const WmRect rect = notes_window_rect({outer.x, outer.y, side(outer.width), side(outer.height)}, screen->work,
                                        screen->scale, notes_window_above(notes_settings_now(app)));
  (void)app.windows().set_size(kNotes, static_cast<std::uint32_t>(rect.width), static_cast<std::uint32_t>(rect.height));
  (void)app.windows().set_position(kNotes, rect.x, rect.y);
  position_fix(app, kNotes, rect.x, rect.y);
}

// The callback keeps a reference to `app`, which must outlive the follower.
settings::SettingsFollower notes_protection_settings_follower(App& app) {
  return {.name = "notes_protection", .follow = [&app](const settings::SettingsChange& change) {
            notes_window_protect(app, settings::screen_capture_hidden(change.settings));
          }};
}

}  // namespace tavro::app::core
