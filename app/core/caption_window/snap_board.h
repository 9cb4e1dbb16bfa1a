// The snap board: the click-through, always-on-top window "snapboard" that outlines the strip a dragged
// caption window would dock as, with one line saying so; made hidden on first use, then only moved, filled,
// shown and hidden.
//
//   if (snap_board_get(app)) { ... size, place, snapShow(payload), show ... }
//   snap_board_hide(app);
#pragma once

#include <optional>

#include <nlohmann/json.hpp>

namespace tavro::app::core {

class App;

inline constexpr const char* kSnapBoard = "snapboard";

// snap_board_get: whether the board exists, making it hidden when it does not; a failure writes
// "snap: the snap board could not be made: " and the error to stderr and answers false.
bool snap_board_get(App& app);
// snap_board_hide: hides the board when it exists and is shown.
void snap_board_hide(App& app);
// snap_board_last: keeps `payload` ({"edge", "text"}) as the last one shown.
void snap_board_last(App& app, nlohmann::json payload);
// snap_board_payload: the last payload shown; none before the first.
std::optional<nlohmann::json> snap_board_payload(App& app);

}  // namespace tavro::app::core
