/*
 * Reads the caption window's outer frame and its screen and answers their vertical measures in
 * logical pixels; a failed read of either gives JSON null before anything is divided.
 */
#include "core/caption_window/menu_space.h"

#include "core/caption_window/caption_label.h"
#include "core/windows/windows.h"

namespace tavro::app::core {

nlohmann::json menu_space(Windows& windows) {
  const Result<WindowRect> outer = windows.geometry(kCaptions);
  if (!outer) return nullptr;
  const Result<Screen> screen = windows.screen_of(kCaptions);
  if (!screen) return nullptr;
  const double scale = screen->scale > 0 ? screen->scale : 1.0;  // a NaN is not above 0 either
  return {{"screenY", outer->y / scale},
          {"outerHeight", outer->height / scale},
          {"availTop", screen->work.y / scale},
          {"availHeight", screen->work.height / scale}};
}

}  // namespace tavro::app::core
