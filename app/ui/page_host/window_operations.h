// The operations a page may call on its own window: close, minimize, the full-screen query and switch, the
// size, the title, and the desktop's move and edge resize (Qt's startSystemMove and startSystemResize, which the
// window manager carries out while the mouse button is held).
//
//   auto answer = window_operation(*view->window(), "window.set_size", {{"width", 800}, {"height", 600}});
#pragma once

#include <QWidget>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.h"

namespace tavro::app::ui {

// window_operation: carries out `operation` on the top-level `window` with the page's `args` (an object) and
// answers what the page gets:
//   "window.close" {}                     null; the window closes once the answer is on its way
//   "window.minimize" {}                  null
//   "window.is_fullscreen" {}             true or false
//   "window.set_fullscreen" {fullscreen}  null (fullscreen: a boolean)
//   "window.set_size" {width, height}     null; logical pixels, each a number from 1 to 16384 (the window's
//                                         minimum size still holds)
//   "window.set_title" {title}            null; a text of at most 1024 bytes
//   "window.start_dragging" {}            null; fails with Unavailable "the desktop did not start the move"
//   "window.start_resize_dragging" {edge} null; edge one of "North", "South", "East", "West", "NorthEast",
//                                         "NorthWest", "SouthEast", "SouthWest"; fails with Unavailable "the
//                                         desktop did not start the resize"
// Bad arguments fail with InvalidInput "invalid arguments for {operation}: {what is wrong}", nothing done; an
// operation not listed fails with InvalidInput "the operation {operation} is not allowed".
[[nodiscard]] Result<nlohmann::json> window_operation(QWidget& window, std::string_view operation,
                                                      const nlohmann::json& args);

}  // namespace tavro::app::ui
