// ViewingHooks: what the core and the engine host ask of the watching mode (app/viewing), which sits above them.
// app/viewing fills the record (viewing::program_viewing_hooks) and app/main.cpp hands it to the App; an empty
// hook does nothing (or answers that no media file is being captioned).
//
//   options.viewing = viewing::program_viewing_hooks();
//   if (file_captions_running(app)) return;   // "core/viewing_steps.h"
#pragma once

#include <functional>

namespace tavro::app::core {

class App;

struct ViewingHooks {
  // file_captions_running: whether a media file is being captioned (its run record is present); a live start
  // waits for it.
  std::function<bool(App&)> file_captions_running;
  // file_captions_close: the exit's step: cancels the media file's run and joins its thread.
  std::function<void(App&)> file_captions_close;
};

}  // namespace tavro::app::core
