// The key combinations a shortcut may not take: the editing ones every page and text field answers
// (copy, paste, undo, ...) and the desktop's own (closing and switching windows, the task manager).
#pragma once

#include <span>
#include <string_view>

#include "platform/global_keys.h"

namespace tavro::app::core {

// reserved_shortcuts: the reserved combinations as accelerator texts.
std::span<const std::string_view> reserved_shortcuts();

// shortcut_reserved: whether `accelerator` has the modifiers and key of a reserved combination. Each
// combination is read by the parser of the user's shortcuts (platform::accelerator_parse); one it cannot
// read matches nothing.
bool shortcut_reserved(const platform::KeyAccelerator& accelerator);

}  // namespace tavro::app::core
