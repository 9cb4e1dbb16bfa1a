// Where the indicator window "typing" goes when it is made: centred on the work area of the monitor under the
// mouse pointer (else the window's own monitor), its bottom edge half its own height above the area's bottom.
// The worker's render, emit and keys are in speak_to_type_view.cpp.
//
//   WmRect at = typing_place(screen.work, 600, 150);   // the window's outer top-left corner in at.x, at.y
#pragma once

#include <cstdint>

#include "platform/window_manager.h"

namespace tavro::app::assist {

// typing_place: the outer top-left corner of a window of `width` x `height` (physical pixels) on `area`:
// x = area.x + max(area.width - width, 0) / 2, y = max(area.y, area.y + max(area.height - height, 0) - height / 2),
// integer halving; width and height of the answer are the window's.
platform::WmRect typing_place(const platform::WmRect& area, std::int32_t width, std::int32_t height);

}  // namespace tavro::app::assist
