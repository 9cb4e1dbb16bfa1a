// The key combinations a shortcut may not take: the editing ones every page and text field answers
// (copy, paste, undo, ...) and the desktop's own (closing and switching windows, the task manager).
#pragma once

#include <array>
#include <string_view>

#include "platform/global_keys.h"

namespace tavro::app::core {

// kReservedShortcuts: the reserved combinations as accelerator texts.
inline constexpr std::array<std::string_view, 26> kReservedShortcuts = {
    // editing
    "CommandOrControl+A", "CommandOrControl+C", "CommandOrControl+F", "CommandOrControl+N", "CommandOrControl+O",
    "CommandOrControl+P", "CommandOrControl+Q", "CommandOrControl+R", "CommandOrControl+S", "CommandOrControl+T",
    "CommandOrControl+V", "CommandOrControl+W", "CommandOrControl+X", "CommandOrControl+Y", "CommandOrControl+Z",
    "CommandOrControl+Shift+Z", "CommandOrControl+Tab", "CommandOrControl+Shift+Tab",
    // the desktop's
    "Alt+F4", "Alt+Tab", "Alt+Shift+Tab", "Alt+Escape", "Alt+Space", "Control+Escape", "Control+Shift+Escape",
    "Control+Alt+Delete"};

// shortcut_reserved: whether `accelerator` has the modifiers and key of a reserved combination. Each
// combination is read by the parser of the user's shortcuts (platform::accelerator_parse); one it cannot
// read matches nothing.
bool shortcut_reserved(const platform::KeyAccelerator& accelerator);

}  // namespace tavro::app::core
