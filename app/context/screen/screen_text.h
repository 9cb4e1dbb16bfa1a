// screen_read_start: the screen reader of a live session whose `screen_terms` or `slide_translation` is on,
// or, when the system cannot read the screen in the session's language, the notice that tells the pages so.
//
//   auto reader = screen_read_start(app, controls, /*terms=*/true, /*slides=*/false, "ko", ocr);
//   // nullopt: every window got {"kind":"notice","notice":"screen-unavailable","reason":"..."}
//
// Runs on the host's thread; the reader runs on its own ("context/screen/screen_reader.h").
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "context/screen/screen_reader.h"
#include "core/context_hooks.h"
#include "engine/controls.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::context {

// screen_read_start: starts the reader (screen_reader_start) in screen_language_tag(slides, language), at the
// recognition's default interval, on the App's clock, handing `controls` the terms (with `terms`) and the
// text (with `slides`). When it cannot start, emits to every window {kind "notice", notice
// "screen-unavailable", reason: the error's text} and answers none; the session goes on without it.
std::optional<ScreenReader> screen_read_start(app::core::App& app, engine::Controls controls, bool terms, bool slides,
                                              std::string_view language, ScreenOcr& ocr);

// program_screen_read_start: ContextHooks::screen_read_start of the program: screen_read_start over Tesseract's
// recognition with the program's windows hidden from capture left out (TesseractScreenOcr).
std::unique_ptr<core::ScreenReading> program_screen_read_start(core::App& app, const engine::Controls& controls,
                                                               const core::ScreenAsk& ask);

}  // namespace tavro::app::context
