// The actions a global shortcut can run, by the names the settings map `shortcuts` keys them with.
//
//   shortcut_action_parse("pause");   // 9
//   shortcut_action_parse("Pause");   // none: names match exactly
//
// Pure; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavro::app::core {

// kShortcutActions: the action names in index order (0 to 9).
inline constexpr std::array<std::string_view, 10> kShortcutActions = {
    "show_hide",   "listen",      "history",   "mode_menu",     "ask",
    "mark_moment", "band_unlock", "selection", "speak_to_type", "pause"};

// shortcut_action_parse: the index of the action `name` (an exact, case-sensitive match of the whole name), or
// none.
std::optional<std::uint8_t> shortcut_action_parse(std::string_view name);

}  // namespace tavro::app::core
