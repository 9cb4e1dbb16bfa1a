#include "context/screen/screen_text.h"

#include <utility>

#include "base/text.h"
#include "context/screen/screen_ocr.h"
#include "core/app.h"

namespace tavro::app::context {

std::optional<ScreenReader> screen_read_start(app::core::App& app, engine::Controls controls, bool terms, bool slides,
                                              std::string_view language, ScreenOcr& ocr) {
  ScreenReaderConfig config{.tag = screen_language_tag(slides, language), .terms = terms, .slides = slides};
  auto reader = screen_reader_start(std::move(config), std::move(controls), ocr, app.clock());
  if (reader) return std::move(*reader);
  (void)app.emitter().emit_all(
      "engine",
      {{"kind", "notice"}, {"notice", "screen-unavailable"}, {"reason", base::utf8_lossy(reader.error().message)}});
  return std::nullopt;
}

namespace {

// HeldReader: a reader as the host holds it, through the core's ScreenReading.
struct HeldReader final : core::ScreenReading {
  explicit HeldReader(ScreenReader held) : reader(std::move(held)) {}
  ScreenReader reader;
};

}  // namespace

std::unique_ptr<core::ScreenReading> program_screen_read_start(core::App& app, const engine::Controls& controls,
                                                               const core::ScreenAsk& ask) {
  TesseractScreenOcr ocr(screen_windows_left_out(app.windows()));
  std::optional<ScreenReader> reader = screen_read_start(app, controls, ask.terms, ask.slides, ask.language, ocr);
  if (!reader) return nullptr;
  return std::make_unique<HeldReader>(std::move(*reader));
}

}  // namespace tavro::app::context
