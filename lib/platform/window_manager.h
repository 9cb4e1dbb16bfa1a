// WindowManager: what the desktop's window manager knows and does for top-level windows: the active window,
// its process and class, whether a window still exists, activating one, the stacking order, each window's
// states and types, restacking, keep-on-top, the edge a panel reserves and the work area the panels leave.
//
//   auto wm = platform::x11_window_manager();                 // DISPLAY names the server
//   auto active = (*wm)->active_window();                     // nullopt: nothing has the focus
//   if (active && *active) auto cls = (*wm)->window_class(**active);   // "XLogo"
//   (void)(*wm)->restack_below(caption_window, settings_window);
//
// Windows are named by their system ids (X window ids here). Every query may fail (the window went, the
// display closed): the caller skips what needed the answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"

namespace tavro::platform {

using WindowId = std::uint32_t;

// WmRect: a rectangle in physical pixels of the whole desktop.
struct WmRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;

  friend bool operator==(const WmRect&, const WmRect&) = default;
};

// ReservedEdge: the space a window keeps free along the desktop's edges: a thickness per edge, each along a
// range of the other axis (first..last, inclusive), as a partial strut says.
struct ReservedEdge {
  std::uint32_t left = 0;
  std::uint32_t right = 0;
  std::uint32_t top = 0;
  std::uint32_t bottom = 0;
  std::uint32_t left_first_y = 0, left_last_y = 0;
  std::uint32_t right_first_y = 0, right_last_y = 0;
  std::uint32_t top_first_x = 0, top_last_x = 0;
  std::uint32_t bottom_first_x = 0, bottom_last_x = 0;

  friend bool operator==(const ReservedEdge&, const ReservedEdge&) = default;
};

// WindowReservation: one window's reserved edge.
struct WindowReservation {
  WindowId window = 0;
  ReservedEdge edge;

  friend bool operator==(const WindowReservation&, const WindowReservation&) = default;
};

// WindowStates: the states a window manager keeps for a window.
struct WindowStates {
  bool hidden = false;  // minimised or otherwise not shown
  bool fullscreen = false;
  bool above = false;  // kept on top

  friend bool operator==(const WindowStates&, const WindowStates&) = default;
};

enum class WindowType { Normal, Dialog, Utility, Dock, Desktop, Toolbar, Menu, Splash, Notification, Other };

class WindowManager {
 public:
  virtual ~WindowManager() = default;

  // active_window: the window that has the focus; nullopt when none has.
  [[nodiscard]] virtual Result<std::optional<WindowId>> active_window() = 0;
  // window_pid: the process that owns the window, as it says itself.
  [[nodiscard]] virtual Result<std::uint32_t> window_pid(WindowId window) = 0;
  // window_class: the class part of the window's class hint ("XLogo").
  [[nodiscard]] virtual Result<std::string> window_class(WindowId window) = 0;
  // window_exists: whether `window` is still a window of the display; false also when the display does not
  // answer.
  [[nodiscard]] virtual bool window_exists(WindowId window) = 0;
  // activate: asks the window manager to give `window` the focus, on its desktop and raised, as a pager or
  // task bar does. Only the request is sent: a window manager may refuse it (active_window tells).
  [[nodiscard]] virtual Result<void> activate(WindowId window) = 0;
  // stacking: the managed windows from the bottom to the top.
  [[nodiscard]] virtual Result<std::vector<WindowId>> stacking() = 0;
  [[nodiscard]] virtual Result<WindowStates> window_states(WindowId window) = 0;
  [[nodiscard]] virtual Result<std::vector<WindowType>> window_types(WindowId window) = 0;
  // restack_below: puts `window` directly below `sibling`, without moving, sizing or focusing it.
  [[nodiscard]] virtual Result<void> restack_below(WindowId window, WindowId sibling) = 0;
  // raise_on_top: puts `window` at the top of its layer (of the kept-on-top layer when it keeps on top).
  [[nodiscard]] virtual Result<void> raise_on_top(WindowId window) = 0;
  // set_keep_on_top: asks the window manager to keep `window` above the others, or no longer.
  [[nodiscard]] virtual Result<void> set_keep_on_top(WindowId window, bool on) = 0;
  // set_reserved_edge: `window` reserves `edge`; an all-zero edge reserves nothing.
  [[nodiscard]] virtual Result<void> set_reserved_edge(WindowId window, const ReservedEdge& edge) = 0;
  // reserved_edges: every managed window's reserved edge that reserves something.
  [[nodiscard]] virtual Result<std::vector<WindowReservation>> reserved_edges() = 0;
  // desktop_size: the size of the whole desktop (the root window).
  [[nodiscard]] virtual Result<WmRect> desktop_size() = 0;
  // work_area: the area of the current desktop the panels leave, as the window manager says.
  [[nodiscard]] virtual Result<WmRect> work_area() = 0;
  // window_rect: the window's place on the desktop and its size, pixels.
  [[nodiscard]] virtual Result<WmRect> window_rect(WindowId window) = 0;
  // primary_button_down: whether the pointer's primary button is held: button 1 of the pointer mapping, the
  // right physical button when a left-handed mapping swaps them.
  [[nodiscard]] virtual Result<bool> primary_button_down() = 0;
};

}  // namespace tavro::platform
