// The app bar: the docked caption strip reserves its edge of the screen (a partial strut on its own window),
// so that other applications' maximised windows leave that edge free. One registration at a time,
// process-wide.
//
//   auto granted = app_bar_register(app, "captions", /*bottom=*/true, 176, screen_rect(screen));
//   // with a 40-pixel taskbar at the bottom of 1920 × 1080: {0, 864, 1920, 176}
//   app_bar_remove();   // the strip is hidden, undocked, or the program ends
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/caption_window/caption_geometry.h"

namespace tavro::app::core {

class App;

// app_bar_register: reserves `thickness` physical pixels along the bottom (or top) edge of `monitor` for the
// window `label`: the rectangle asked for, moved inside the area the other panels leave, its thickness kept.
// A registration of another window is removed first. None when the window has no system id, there is no
// window manager, or the reservation was refused (nothing is then reserved).
std::optional<WmRect> app_bar_register(App& app, std::string_view label, bool bottom, std::int32_t thickness,
                                       const WmRect& monitor);

// app_bar_remove: clears the reservation, when there is one. Any thread, also from the panic hook.
void app_bar_remove();

// app_bar_rect: the rectangle granted to the registered strip; none without a registration.
std::optional<WmRect> app_bar_rect();

}  // namespace tavro::app::core
