// The global shortcuts: each action's accelerator in force and their registration with the desktop's global
// keys. What a press does is in "core/tray_actions/shortcut_press.h".
//
//   shortcut_for(settings, kListen);      // the user's entry when it parses, else "CommandOrControl+Shift+9"
//   shortcuts_register(app);              // after a change of `shortcuts`, `speak_to_type` or the profile
//
// A press is matched against the actions in the order show_hide, listen, pause, history, mode_menu, ask,
// mark_moment, band_unlock, selection, speak_to_type; the first whose accelerator equals it acts.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/records/shortcut_held.h"
#include "core/tray/shortcut_actions.h"
#include "platform/global_keys.h"
#include "settings/followers.h"
#include "settings/record.h"

namespace tavro::app::core {

class App;

// Action indices of kShortcutActions.
inline constexpr std::uint8_t kShowHide = 0, kListen = 1, kHistory = 2, kModeMenu = 3, kAsk = 4, kMarkMoment = 5,
                              kBandUnlock = 6, kSelection = 7, kSpeakToType = 8, kPause = 9;

// LISTEN: the default of `listen`.
inline constexpr std::string_view LISTEN = "CommandOrControl+Shift+9";

// kShortcutDefaults: each action's default accelerator, by action index.
inline constexpr std::array<std::string_view, 10> kShortcutDefaults = {
    "CommandOrControl+Shift+Space", LISTEN,
    "CommandOrControl+Shift+H",     "CommandOrControl+Shift+Period",
    "CommandOrControl+Shift+Slash", "CommandOrControl+Shift+8",
    "CommandOrControl+Shift+L",     "CommandOrControl+Alt+T",
    "CommandOrControl+Alt+KeyK",    "CommandOrControl+Shift+0"};

// kShortcutMatchOrder: the order a press is matched in.
inline constexpr std::array<std::uint8_t, 10> kShortcutMatchOrder = {
    kShowHide, kListen, kPause, kHistory, kModeMenu, kAsk, kMarkMoment, kBandUnlock, kSelection, kSpeakToType};

// shortcut_for: the user's entry for `action` in `shortcuts` when it parses, else the default.
std::string shortcut_for(const settings::Settings& settings, std::uint8_t action);

// shortcut_current: shortcut_for parsed (the defaults always parse).
std::optional<platform::KeyAccelerator> shortcut_current(const settings::Settings& settings, std::uint8_t action);

// shortcut_action_of: the action `pressed` runs under `settings`, by the match order; none.
std::optional<std::uint8_t> shortcut_action_of(const settings::Settings& settings,
                                               const platform::KeyAccelerator& pressed);

// ShortcutRefusal: why a shortcut was refused.
enum class RefusalKind : std::uint8_t { Invalid, Modifier, Reserved, Taken, Busy };
struct ShortcutRefusal {
  RefusalKind kind = RefusalKind::Invalid;
  std::uint8_t action = 0;  // with Taken: the action that has it
};

// shortcut_error_text: "invalid", "modifier", "reserved", "taken:" and the action's name, "busy".
std::string shortcut_error_text(const ShortcutRefusal& refusal);

// shortcuts_wanted: the actions the settings register with their accelerators: ask and mark_moment not in
// the profile "viewing", band_unlock only in it, speak_to_type only while `speak_to_type` is on.
std::map<std::uint8_t, platform::KeyAccelerator> shortcuts_wanted(const settings::Settings& settings);

// shortcuts_register: the registration pass (Held::register_pass) for the settings in force: every grab
// released while paused, else the wanted set registered, each busy action logged.
void shortcuts_register(App& app);

// shortcuts_settings_follower: a change of the shortcuts' keys registers them again; a profile change has them
// registered by the band's follower instead, once.
settings::SettingsFollower shortcuts_settings_follower(App& app);

}  // namespace tavro::app::core
