// The primary monitor's picture, through XRandR's monitor list and XGetImage on the display DISPLAY names.
// Rectangles given to leave out (the program's own windows marked hidden from capture) are painted white, so
// the program never reads back its own captions.
//
//   auto picture = screen::screen_capture({{.x = 100, .y = 50, .width = 800, .height = 120}});
//   if (picture) ocr(picture->width, picture->height, picture->rgba);
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/window_manager.h"
#include "screen/screen_error.h"

namespace tavro::screen {

// ScreenPicture: RGBA bytes, rows top to bottom, each exactly width × 4 bytes.
struct ScreenPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// ScreenRect: a rectangle in desktop pixels, the window manager's.
using ScreenRect = platform::WmRect;

// ScreenMonitor: one entry of the monitor list; `primary` is none when its mark could not be read.
struct ScreenMonitor {
  ScreenRect area;
  std::optional<bool> primary;
};

// monitor_choose: the first monitor marked primary, else the first; Capture "no display" for an empty list.
[[nodiscard]] ScreenResult<ScreenRect> monitor_choose(std::span<const ScreenMonitor> monitors);

// picture_blank: paints the parts of `leave_out` inside the picture (whose top-left is at `origin` on the
// desktop) opaque white.
void picture_blank(ScreenPicture& picture, std::int32_t origin_x, std::int32_t origin_y,
                   std::span<const ScreenRect> leave_out);

// screen_capture: the primary monitor whole, with `leave_out` blanked; Capture with the cause otherwise.
[[nodiscard]] ScreenResult<ScreenPicture> screen_capture(std::span<const ScreenRect> leave_out = {});

}  // namespace tavro::screen
