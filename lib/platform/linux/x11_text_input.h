// Synthetic keyboard input on X11, through the XTest extension on an Xlib connection of its own.
//
//   auto input = x11_text_input();            // DISPLAY names the server
//   if (!input) return input.error();         // Unsupported "unsupported": no display, or no XTest
//
// Any thread: calls are made one at a time on the connection.
#pragma once

#include <memory>

#include "base/error.h"
#include "platform/text_input.h"

namespace tavro::platform {

// x11_text_input: the keyboard of the display DISPLAY names. Fails with Unsupported kInputUnsupported when the
// display cannot be opened or has no XTest extension.
[[nodiscard]] Result<std::unique_ptr<TextInput>> x11_text_input();

}  // namespace tavro::platform
