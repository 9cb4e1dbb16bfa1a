#include "context/screen/screen_ocr.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace tavro::app::context {
namespace {

class TesseractRecognizer final : public ScreenRecognizer {
 public:
  TesseractRecognizer(std::unique_ptr<screen::OcrEngine> engine, LeftOut left_out)
      : engine_(std::move(engine)), left_out_(std::move(left_out)) {}

  Result<std::string> screen_text_read() override {
    const std::vector<screen::ScreenRect> left_out = left_out_ ? left_out_() : std::vector<screen::ScreenRect>{};
    auto text = screen::screen_text_read(*engine_, left_out);
    if (!text) return std::unexpected(screen::to_error(text.error()));
    return std::move(*text);
  }

 private:
  std::unique_ptr<screen::OcrEngine> engine_;  // used by the reader's thread alone
  LeftOut left_out_;
};

}  // namespace

LeftOut screen_windows_left_out(core::Windows& windows) {
  return [&windows] {
    std::vector<screen::ScreenRect> rects;
    for (const std::string& label : windows.labels()) {
      const Result<bool> marked = windows.content_protected(label);
      const Result<bool> shown = windows.visible(label);
      if (!marked || !*marked || !shown || !*shown) continue;
      if (const Result<core::WindowRect> area = windows.geometry(label)) {
        rects.push_back({.x = area->x,
                         .y = area->y,
                         .width = static_cast<std::int32_t>(std::min<std::uint32_t>(area->width, INT32_MAX)),
                         .height = static_cast<std::int32_t>(std::min<std::uint32_t>(area->height, INT32_MAX))});
      }
    }
    return rects;
  };
}

Result<std::unique_ptr<ScreenRecognizer>> TesseractScreenOcr::ocr_engine_for_language(std::string_view tag) {
  auto engine = screen::ocr_engine_for_language(tag, options_);
  if (!engine) return std::unexpected(screen::to_error(engine.error()));
  return std::make_unique<TesseractRecognizer>(std::move(*engine), left_out_);
}

}  // namespace tavro::app::context
