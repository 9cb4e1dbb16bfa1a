// The window manager on X11, through its EWMH hints (xcb-ewmh) on a connection of its own.
//
//   auto wm = x11_window_manager();            // DISPLAY names the server
//   if (!wm) return wm.error();                // "no X display"
//
// Any thread: calls are made one at a time on the connection.
#pragma once

#include <memory>

#include "base/error.h"
#include "platform/window_manager.h"

namespace tavro::platform {

// x11_window_manager: the window manager of the display DISPLAY names. Fails with Unavailable "no X display"
// when it cannot be opened.
[[nodiscard]] Result<std::unique_ptr<WindowManager>> x11_window_manager();

}  // namespace tavro::platform
