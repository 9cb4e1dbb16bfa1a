/*
 * Makes the snap board window when it is first needed, hides it, and keeps the last payload in the
 * App's `moves` record for later reading.
 */
#include "core/caption_window/snap_board.h"

#include <iostream>
#include <utility>

#include "core/app.h"
#include "core/windows/windows.h"

namespace tavro::app::core {
bool snap_board_get(App& app) {
  if (app.windows().exists(kSnapBoard)) return true;
  auto made = app.make_window(kSnapBoard);
  // A failed creation still counts as success when the board exists by now, for instance made by
  // another caller.
  if (!made && !app.windows().exists(kSnapBoard)) {
    std::cerr << "snap: the snap board could not be made: " << made.error().message << '\n';
    return false;
  }
  return true;
}

void snap_board_hide(App& app) {
  auto shown = app.windows().visible(kSnapBoard);
  if (shown && *shown) (void)app.windows().hide(kSnapBoard);
}

void snap_board_last(App& app, nlohmann::json payload) {
  app.records().moves.snap_board_last.replace(std::move(payload));
}

std::optional<nlohmann::json> snap_board_payload(App& app) { return app.records().moves.snap_board_last.copy(); }

}  // namespace tavro::app::core
