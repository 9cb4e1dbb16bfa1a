// screen_read_start: the screen reader of a live session whose `screen_terms` or `slide_translation` is on,
// or, when the system cannot read the screen in the session's language, the notice that tells the pages so.
//
//   auto reader = screen_read_start(app, controls, /*terms=*/true, /*slides=*/false, "ko", ocr);
//   // nullopt: every window got {"kind":"notice","notice":"screen-unavailable","reason":"..."}
//
// Runs on the host's thread; the reader runs on its own ("engine_host/screen_reader.h").
#pragma once

#include <optional>
#include <string_view>

#include "engine/controls.h"
#include "engine_host/screen_reader.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::engine_host {

// screen_read_start: starts the reader (screen_reader_start) in screen_language_tag(slides, language), at the
// recognition's default interval, on the App's clock, handing `controls` the terms (with `terms`) and the
// text (with `slides`). When it cannot start, emits to every window {kind "notice", notice
// "screen-unavailable", reason: the error's text} and answers none; the session goes on without it.
std::optional<ScreenReader> screen_read_start(app::core::App& app, engine::Controls controls, bool terms, bool slides,
                                              std::string_view language, ScreenOcr& ocr);

}  // namespace tavro::app::engine_host
