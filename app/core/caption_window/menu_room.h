// Room for the caption window's More menu or a question drawn inside it: the window grows by the menu's height
// on the side where its monitor has room, and goes back to what it was when the menu closes.
//
//   std::string side = menu_room_apply(app, /*open=*/true, 300, /*modal=*/false);   // "below", "above" or ""
//   (void)menu_room_apply(app, /*open=*/false, 0, false);                          // back to its form
#pragma once

#include <string>

namespace tavro::app::core {

class App;

inline constexpr double kMenuRoomMost = 960.0;  // logical pixels

// menu_room_apply: opening grows the caption window by `height` logical pixels (clamped to 0..960; not finite
// counts as 0) and answers the side it grew on; nothing grows while it is grown already, while watching, while
// the room view is the live window, or for mini captions unless `modal`. Closing lays a strip out again, or
// gives a floating window its saved size and place back. The empty answer: nothing grew.
std::string menu_room_apply(App& app, bool open, double height, bool modal);

// menu_room_grown: the caption window is grown for a menu now (its placement is not saved meanwhile).
bool menu_room_grown(App& app);

}  // namespace tavro::app::core
