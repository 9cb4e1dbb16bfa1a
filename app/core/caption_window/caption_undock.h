// Pulling the docked caption strip loose: the strip becomes a floating window under the pointer, the window
// manager's move carries the press on (so the same drag may dock it again), and the program keeps it floating.
//
//   // the caption page, on a drag of the docked strip pressed at 40 % of its width, 30 logical pixels down:
//   nlohmann::json answer = caption_undock(app, 0.4, 30);   // null, or the error's text
#pragma once

#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

#include "core/caption_window/caption_geometry.h"
#include "core/caption_window/snap_pass.h"
#include "core/windows/screens.h"
#include "core/windows/windows.h"

namespace tavro::app::core {

class App;

inline constexpr assets::LogicalSize kFloatingDefault{620, 520};

// undock_rect: the floating window of `size` (physical pixels) placed so that the pointer `at` keeps its share
// `across` (clamped to 0..1) of the width and `down` logical pixels (times `scale`) of the height, then kept
// within `area` (left, top, right, bottom), narrower or lower when the area is; a negative `down` puts the
// top at the pointer. 32-bit saturating.
WindowRect undock_rect(PointF at, double across, double down, double scale, std::uint32_t width, std::uint32_t height,
                       std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1);

// caption_undock: for a docked strip (not watching, not mini captions): removes its app bar, floats it under
// the pointer at its saved floating size for the monitor (else 620 × 520 scaled), starts the system move and
// saves caption_position "floating". Null, or the text of the save's error, else of the move's.
nlohmann::json caption_undock(App& app, double across, double down);

}  // namespace tavro::app::core
