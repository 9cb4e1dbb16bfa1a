// Text recognition of a screen picture with Tesseract: an engine per language (each thread makes and keeps
// its own; an engine is used by one thread at a time), the picture halved under the engine's size limit,
// and the recognised lines in reading order as one text.
//
//   auto engine = screen::ocr_engine_for_language("ja-JP");     // Tesseract's jpn model
//   if (!engine) return engine.error();                          // Language "ja-JP": no model installed
//   auto text = screen::screen_text_read(**engine, hidden);      // "Agenda\nQ3 results"
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "screen/capture.h"
#include "screen/screen_error.h"

namespace tesseract {
class TessBaseAPI;
}

namespace tavro::screen {

// kNoSizeLimit: the size limit of an engine that has none (Tesseract's).
inline constexpr std::uint32_t kNoSizeLimit = std::numeric_limits<std::uint32_t>::max();

// OcrOptions: where the models are (empty: Tesseract's own folder) and the largest width or height the
// engine is handed (0 counts as 1).
struct OcrOptions {
  std::string models;
  std::uint32_t max_dimension = kNoSizeLimit;
};

// OcrEngine: one Tesseract engine for one language.
class OcrEngine {
 public:
  OcrEngine(std::unique_ptr<tesseract::TessBaseAPI> api, std::uint32_t max_dimension);
  ~OcrEngine();
  OcrEngine(const OcrEngine&) = delete;
  OcrEngine& operator=(const OcrEngine&) = delete;

  tesseract::TessBaseAPI& api() { return *api_; }
  std::uint32_t max_dimension() const { return max_dimension_; }

 private:
  std::unique_ptr<tesseract::TessBaseAPI> api_;
  std::uint32_t max_dimension_;
};

// ocr_model_name: Tesseract's model for a tag: "en-US" eng, "ko-KR" kor, "ja-JP" jpn, "zh-Hans-CN" chi_sim,
// "es-ES" spa, any other by its language subtag (two letters mapped to Tesseract's three, three kept);
// none for a tag whose first subtag is not two or three letters.
std::optional<std::string> ocr_model_name(std::string_view tag);

// ocr_engine_for_language: the engine for `tag`, or Language with `tag` unchanged when it names no installed
// model.
[[nodiscard]] ScreenResult<std::unique_ptr<OcrEngine>> ocr_engine_for_language(std::string_view tag,
                                                                               const OcrOptions& options = {});

// ocr_fit: the picture halved while its width or height exceeds `limit` (0 counts as 1) and both are at
// least 2; each halving averages 2 × 2 blocks byte by byte (the sum shifted right by 2), dropping a last
// odd column or row.
ScreenPicture ocr_fit(ScreenPicture picture, std::uint32_t limit);

// OcrBitmap: RGBA pixels in the layout Tesseract reads (4 bytes a pixel, rows of width × 4 bytes).
struct OcrBitmap {
  int width = 0;
  int height = 0;
  std::span<const std::uint8_t> rgba;
};

// ocr_read_image: fits the picture under the engine's limit and recognises it; Recognition "image too large"
// for a side of 2^31 or more, or Recognition with Tesseract's failure.
[[nodiscard]] ScreenResult<std::string> ocr_read_image(OcrEngine& engine, ScreenPicture picture);

// ocr_recognize_lines: the text lines in reading order joined by "\n", none at the end; "" for no text.
[[nodiscard]] ScreenResult<std::string> ocr_recognize_lines(OcrEngine& engine, const OcrBitmap& bitmap);

// screen_text_read: screen_capture with `leave_out`, then ocr_read_image.
[[nodiscard]] ScreenResult<std::string> screen_text_read(OcrEngine& engine, std::span<const ScreenRect> leave_out = {});

}  // namespace tavro::screen
