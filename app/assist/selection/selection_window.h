// The selection window ("selection", selection.html): placed beside the mouse pointer on the monitor under
// it, shown and focused after a capture, shown again where it is when a paste back fails, hidden after an
// action. Also the two small tests the capture makes: whether a window is a terminal (a copy keystroke would
// interrupt it) and the clipboard's text.
//
//   if (auto shown = selection_window_show(app); !shown) log(shown.error().message);
//   if (is_terminal_window(wm.window_class(front).value_or(""))) target.reset();
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/error.h"
#include "platform/window_manager.h"

namespace tavro::app::core {
class App;
class Clipboard;
}  // namespace tavro::app::core

namespace tavro::app::assist::selection {

inline constexpr std::string_view kSelectionWindow = "selection";
// The window's extent in logical pixels, and its gap from the pointer in physical ones.
inline constexpr double kSelectionWidth = 460;
inline constexpr double kSelectionHeight = 340;
inline constexpr double kPointerGap = 14;

// selection_window_place: the window's top left for the pointer at (x, y) on a monitor with the work area
// `work` and scale factor `scale`: per axis 14 px after the pointer, or 14 px and the extent before it when
// it would pass the work area's far edge; then kept within the work area, rounded and clamped to 32 bits.
std::pair<std::int32_t, std::int32_t> selection_window_place(double x, double y, const platform::WmRect& work,
                                                             double scale);

// selection_window_show: the window made when it does not exist (its error returned), placed beside the pointer
// when the pointer and its monitor can be read, shown and focused.
[[nodiscard]] Result<void> selection_window_show(core::App& app);
// selection_window_announce: selection_window_show, then the event "selection" to the window so that its page
// fetches the new capture; a failure is logged.
void selection_window_announce(core::App& app);
// selection_window_refocus: shown and focused where it is.
void selection_window_refocus(core::App& app);
// selection_window_hide: hidden (not closed) when it exists.
void selection_window_hide(core::App& app);

// is_terminal_window: whether the trimmed class name is a terminal's, ASCII letters compared without case.
bool is_terminal_window(std::string_view window_class);

// clipboard_read_text: the clipboard's text; nothing on any failure.
std::optional<std::string> clipboard_read_text(core::Clipboard& clipboard);

}  // namespace tavro::app::assist::selection
