// Changing the global shortcuts from the settings page: checking and storing the keys the user pressed,
// putting defaults back, pausing every shortcut while the page records keys, and each action's state.
//
//   auto list = shortcut_change(app, "history", "Control+Alt+KeyH");   // the status list, or "taken:listen", ...
//   shortcuts_pause_set(app, true);   // every grab released until shortcut_change, a pause end or 20 s
//
// Refusals are errors (InvalidInput) whose message is the refusal's word (shortcut_error_text): "invalid",
// "modifier", "reserved", "taken:{action}" or "busy"; a failed save answers the settings' own text. Every
// comparison of keys is on the parsed modifiers and key, never on the text.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "settings/record.h"

namespace tavro::app::core {

class App;

// kShortcutPauseExpiry: how long a pause the page never ends lasts.
inline constexpr std::chrono::seconds kShortcutPauseExpiry{20};

// shortcuts_status_list: the ten actions in match order, each {"id", "keys" (shortcut_for), "default",
// "changed" (the `shortcuts` map has an entry under the id, parsing or not), "busy" (refused in the last
// registration pass)}.
nlohmann::json shortcuts_status_list(App& app);

// shortcuts_map_with: a copy of the settings' `shortcuts` with `action`'s entry set to `keys`, or removed when
// there are none or they parse to the action's default.
settings::StringMap shortcuts_map_with(const settings::Settings& settings, std::uint8_t action,
                                       std::optional<std::string_view> keys);

// shortcuts_save: saves `map` as `shortcuts` through the one apply path; on success the pause ends and the
// shortcuts are registered again. Fails with the apply path's error, nothing changed.
[[nodiscard]] Result<void> shortcuts_save(App& app, const settings::StringMap& map);

// shortcut_change: gives `action` the keys `keys`, refusing, in this order: an unknown action or keys that do
// not parse ("invalid"); Super held ("reserved"); neither Ctrl nor Alt held ("modifier"); a reserved
// combination ("reserved"); the keys of another action, registered or not ("taken:{action}"); keys another
// application holds ("busy", by a trial grab). The action's own keys store nothing. Whatever the outcome the
// pause ends and the shortcuts are registered again. Answers the status list.
[[nodiscard]] Result<nlohmann::json> shortcut_change(App& app, std::string_view action, std::string_view keys);

// shortcut_restore: puts `action` (none: every action) back to its default and saves. An unknown action is
// "invalid" at once, with nothing saved and a pause left as it is. Answers the status list.
[[nodiscard]] Result<nlohmann::json> shortcut_restore(App& app, std::optional<std::string_view> action);

// shortcuts_pause_set: pauses (every grab released, so the keys reach the page) or ends the pause (the wanted
// set registered again). A pause starts its expiry on the thread "tavro-shortcut-pause", sleeping
// kShortcutPauseExpiry on the App's clock: unless a later pause change or shortcut change came first, it ends
// the pause and registers the shortcuts again.
void shortcuts_pause_set(App& app, bool paused);

}  // namespace tavro::app::core
