#include "engine_host/screen_text.h"

#include <utility>

#include "core/app.h"
#include "engine_host/payloads/payload_values.h"

namespace tavro::app::engine_host {

std::optional<ScreenReader> screen_read_start(app::core::App& app, engine::Controls controls, bool terms, bool slides,
                                              std::string_view language, ScreenOcr& ocr) {
  ScreenReaderConfig config{.tag = screen_language_tag(slides, language), .terms = terms, .slides = slides};
  auto reader = screen_reader_start(std::move(config), std::move(controls), ocr, app.clock());
  if (reader) return std::move(*reader);
  (void)app.emitter().emit_all(
      "engine", {{"kind", "notice"}, {"notice", "screen-unavailable"}, {"reason", json_text(reader.error().message)}});
  return std::nullopt;
}

}  // namespace tavro::app::engine_host
