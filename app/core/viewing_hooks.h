// ViewingHooks: what the core and the engine host ask of the watching mode's kept subtitles (app/viewing),
// which sits above them. app/viewing fills the record (viewing::program_viewing_hooks) and app/main.cpp hands it
// to the App; an empty hook does nothing.
//
//   options.viewing = viewing::program_viewing_hooks();
//   if (const auto& emit = app.viewing_hooks().subtitles_keeping_emit) emit(app);
#pragma once

#include <cstdint>
#include <functional>

#include <nlohmann/json.hpp>

namespace tavro::app::core {

class App;

struct ViewingHooks {
  // subtitles_start_at: a live session started at `start_ms` (ms since 1970): the kept files are named by it.
  std::function<void(App&, std::uint64_t start_ms)> subtitles_start_at;
  // subtitles_keeping_emit: the session went on or off, or the profile changed: the keeper starts afresh,
  // telling the pages when keeping was on.
  std::function<void(App&)> subtitles_keeping_emit;
};

}  // namespace tavro::app::core
