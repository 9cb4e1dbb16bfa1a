// Where the caption window stands on its screen, for its More menu to decide on which side the window can grow
// (menu_room.h): the outer frame's top and height and the screen's work area, in logical pixels.
//
//   nlohmann::json space = menu_space(app.windows());   // {"availHeight":..., "availTop":..., "outerHeight":...,
//   "screenY":...}
#pragma once

#include <nlohmann/json.hpp>

namespace tavro::app::core {

class Windows;

// menu_space: {"screenY": the outer frame's top, "outerHeight": its height, "availTop": the top of the work area
// of the window's screen, "availHeight": its height}, each physical pixels divided by the screen's scale (1 when
// that is not above 0, or not a number); null when the caption window is not open or is on no screen.
nlohmann::json menu_space(Windows& windows);

}  // namespace tavro::app::core
