// Windows: the program's windows as the plain code sees them, by label.
//
// The shell (app/ui) implements it over Qt; tests use the recording fake ("core/testing/fake_windows.h").
// Every call may come from any thread: from another thread than the user interface thread, the call is carried
// out on the user interface thread and waits for it (while the program is closing it fails at once with
// Unavailable "the program is closing" instead of waiting).
//
//   if (!app.windows().exists("setup")) { ... create_with(app, "setup", true, std::nullopt) ... }
//   (void)app.windows().run_script("setup", "location.reload();");
//
// Calls on a label with no window fail with NotFound "the window is not open".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/window_decl.h"
#include "base/error.h"
#include "core/windows/screens.h"
#include "platform/window_manager.h"

namespace tavro::app::core {

// The texts of the failures every implementation shares.
inline constexpr std::string_view kWindowNotOpen = "the window is not open";
inline constexpr std::string_view kWindowOpenAlready = "the window is open already";
inline constexpr std::string_view kProgramClosing = "the program is closing";

// WindowRect: a window's place and size in physical pixels.
struct WindowRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

// PagePoint: a point in a window's page, page pixels from its top left.
struct PagePoint {
  double x = 0;
  double y = 0;

  friend bool operator==(const PagePoint&, const PagePoint&) = default;
};

// WindowPlacement: where a window is: its outer rectangle (with the frame the window manager draws) and its
// inner one (the page's area), physical pixels.
struct WindowPlacement {
  WindowRect outer;
  WindowRect inner;

  friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

enum class WindowEventKind {
  CloseRequested,  // the user asked to close it (the window closes unless a handler keeps it)
  Destroyed,       // it is gone; its label is free again
  Moved,
  Resized,
  Focused,
  Unfocused,
  ThemeChanged,  // the system switched between light and dark
};

// CloseHold: how a handler keeps a window open when the user asked to close it. The copies of one
// CloseRequested event share it; other events carry an empty one, which ignores keep_open.
class CloseHold {
 public:
  // asked: the hold of a new close request.
  static CloseHold asked() {
    CloseHold hold;
    hold.kept_ = std::make_shared<bool>(false);
    return hold;
  }
  void keep_open() const {
    if (kept_) *kept_ = true;
  }
  bool kept() const { return kept_ && *kept_; }
  // Not part of what happened: two events are the same whatever their handlers did.
  friend bool operator==(const CloseHold&, const CloseHold&) { return true; }

 private:
  std::shared_ptr<bool> kept_;
};

// WindowEvent: what the shell reports of a window, on the user interface thread (app_window_event).
struct WindowEvent {
  std::string label;
  WindowEventKind kind = WindowEventKind::Moved;
  CloseHold hold;  // CloseRequested: keep_open refuses the close

  friend bool operator==(const WindowEvent&, const WindowEvent&) = default;
};

// WindowEffect: a translucent window whose page shows the desktop through it (glass, no blur here), or an
// opaque one.
enum class WindowEffect { Glass, Solid };

// Pointer: where the mouse pointer is (physical pixels of the whole desktop) and whether its primary button
// (the right one when the mouse's buttons are swapped) is held down.
struct Pointer {
  double x = 0;
  double y = 0;
  bool primary_down = false;

  friend bool operator==(const Pointer&, const Pointer&) = default;
};

class Windows {
 public:
  virtual ~Windows() = default;

  // exists: whether a window with this label is open (shown or hidden).
  virtual bool exists(std::string_view label) = 0;
  // labels: the labels of the open windows, in the order they were created.
  virtual std::vector<std::string> labels() = 0;
  // create: builds the window of `opening` (shown when opening.decl.visible). Fails with InvalidInput "the window
  // is open already" when its label is taken, or with the shell's error text; no window exists then.
  [[nodiscard]] virtual Result<void> create(const assets::WindowOpening& opening) = 0;
  // show, hide, unminimize, focus: the window requests of their names.
  [[nodiscard]] virtual Result<void> show(std::string_view label) = 0;
  [[nodiscard]] virtual Result<void> hide(std::string_view label) = 0;
  [[nodiscard]] virtual Result<void> unminimize(std::string_view label) = 0;
  [[nodiscard]] virtual Result<void> focus(std::string_view label) = 0;
  // visible, minimized: the window's state now.
  [[nodiscard]] virtual Result<bool> visible(std::string_view label) = 0;
  [[nodiscard]] virtual Result<bool> minimized(std::string_view label) = 0;
  // geometry: the window's place and size.
  [[nodiscard]] virtual Result<WindowRect> geometry(std::string_view label) = 0;
  // address: the address its page shows now ("about:blank" before anything loaded).
  [[nodiscard]] virtual Result<std::string> address(std::string_view label) = 0;
  // run_script: runs JavaScript in the page, without waiting for its result.
  [[nodiscard]] virtual Result<void> run_script(std::string_view label, std::string_view script) = 0;
  // set_content_protected, content_protected: whether the window is hidden from screen capture. X11 has no
  // such exclusion: the mark is recorded on the window, and the program's own screen reading skips it.
  [[nodiscard]] virtual Result<void> set_content_protected(std::string_view label, bool hidden) = 0;
  [[nodiscard]] virtual Result<bool> content_protected(std::string_view label) = 0;
  // set_theme: the window's own background and palette in the light or dark theme (transparent windows keep
  // none and only record it).
  [[nodiscard]] virtual Result<void> set_theme(std::string_view label, assets::WindowTheme theme) = 0;
  // set_window_effect: glass or solid, recorded on the window; the page draws the difference.
  [[nodiscard]] virtual Result<void> set_window_effect(std::string_view label, WindowEffect effect) = 0;
  // screens: the monitors a window can be placed on; none while the program is closing.
  virtual ScreenList screens() = 0;

  // native_id: the window's id in the window system.
  [[nodiscard]] virtual Result<platform::WindowId> native_id(std::string_view label) = 0;
  // placement: the window's outer and inner rectangles.
  [[nodiscard]] virtual Result<WindowPlacement> placement(std::string_view label) = 0;
  // screen_of: the monitor the window is on (most of it).
  [[nodiscard]] virtual Result<Screen> screen_of(std::string_view label) = 0;
  // set_size_limits: the smallest and largest size the user can give it (logical pixels); none: no limit.
  [[nodiscard]] virtual Result<void> set_size_limits(std::string_view label, std::optional<assets::LogicalSize> min,
                                                     std::optional<assets::LogicalSize> max) = 0;
  [[nodiscard]] virtual Result<void> set_resizable(std::string_view label, bool resizable) = 0;
  // set_size: the inner size in physical pixels; set_logical_size the same in logical pixels.
  [[nodiscard]] virtual Result<void> set_size(std::string_view label, std::uint32_t width, std::uint32_t height) = 0;
  [[nodiscard]] virtual Result<void> set_logical_size(std::string_view label, assets::LogicalSize size) = 0;
  // set_position: the outer top-left corner, physical pixels.
  [[nodiscard]] virtual Result<void> set_position(std::string_view label, std::int32_t x, std::int32_t y) = 0;
  // set_on_top: keeps the window above the others, or no longer.
  [[nodiscard]] virtual Result<void> set_on_top(std::string_view label, bool on) = 0;
  // pointer_in: the mouse pointer's position relative to the window's page, in page pixels.
  [[nodiscard]] virtual Result<PagePoint> pointer_in(std::string_view label) = 0;
  // set_pass_through: clicks go through the window to whatever is below it (`through`), or reach it again.
  [[nodiscard]] virtual Result<void> set_pass_through(std::string_view label, bool through) = 0;
  // redraw: repaints the window's frame and contents.
  [[nodiscard]] virtual Result<void> redraw(std::string_view label) = 0;
  // pointer: the mouse pointer now.
  [[nodiscard]] virtual Result<Pointer> pointer() = 0;
  // start_system_move: hands the window to the window manager's move by the pointer, so that the press in
  // progress drags it on.
  [[nodiscard]] virtual Result<void> start_system_move(std::string_view label) = 0;
  // print_page: prints the window's page through the desktop's print dialog (which also offers a PDF file);
  // answers once the dialog was answered and the print has begun (or was cancelled), or fails with the shell's
  // error text.
  [[nodiscard]] virtual Result<void> print_page(std::string_view label) = 0;
  // destroy: closes the window for good, without asking its page (a Destroyed event follows).
  [[nodiscard]] virtual Result<void> destroy(std::string_view label) = 0;
};

}  // namespace tavro::app::core
