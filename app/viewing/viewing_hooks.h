// program_viewing_hooks: the watching mode's bodies of the core's and the engine host's steps over the media
// file's record ("core/viewing_hooks.h"), which app/main.cpp hands to the App.
//
//   options.viewing = viewing::program_viewing_hooks();
#pragma once

#include "core/viewing_hooks.h"

namespace tavro::app::viewing {

// program_viewing_hooks: the record the program runs with: file_captions_running reads the run slot,
// file_captions_close cancels the run and joins its thread.
core::ViewingHooks program_viewing_hooks();

}  // namespace tavro::app::viewing
