#include "core/caption_window/snap_board.h"

#include <iostream>
#include <mutex>
#include <utility>

#include "core/app.h"
#include "core/windows/window_open.h"
#include "core/windows/windows.h"

namespace tavro::app::core {
namespace {

std::mutex last_mutex;
std::optional<nlohmann::json> last;

}  // namespace

bool snap_board_get(App& app) {
  if (app.windows().exists(kSnapBoard)) return true;
  auto made = create_with(app, kSnapBoard, false, std::nullopt);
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

void snap_board_last(nlohmann::json payload) {
  std::lock_guard lock(last_mutex);
  last = std::move(payload);
}

std::optional<nlohmann::json> snap_board_payload() {
  std::lock_guard lock(last_mutex);
  return last;
}

}  // namespace tavro::app::core
