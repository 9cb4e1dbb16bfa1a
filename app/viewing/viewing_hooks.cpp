#include "viewing/viewing_hooks.h"

#include "core/app.h"
#include "viewing/file_captions/file_captions.h"

namespace tavro::app::viewing {

core::ViewingHooks program_viewing_hooks() {
  return {.file_captions_running = [](core::App& app) { return file_captions_running(file_captions(app)); },
          .file_captions_close = [](core::App& app) { file_captions(app).threads.close(); }};
}

}  // namespace tavro::app::viewing
