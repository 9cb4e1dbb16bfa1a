// viewing_steps: the core's steps over the App that reach its ViewingHooks, kept apart from the record so that
// the record sits below the App that holds it.
#pragma once

#include "core/viewing_hooks.h"

namespace tavro::app::core {

class App;

// file_captions_running: whether a media file is being captioned; false when the hook is empty or set-up has not
// registered AppState yet.
bool file_captions_running(App& app);
// file_captions_close: the exit's step that cancels the media file's run and joins its thread; nothing when the
// hook is empty or set-up has not registered AppState yet.
void file_captions_close(App& app);

}  // namespace tavro::app::core
