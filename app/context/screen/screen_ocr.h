// The program's text recognition of the screen: Tesseract's engine for the reader's language over a capture
// of the primary monitor, with the program's own windows that are shown and marked hidden from capture
// (captions, room, notes...) left out, so a meeting never reads back its own output.
//
//   TesseractScreenOcr ocr(screen_windows_left_out(app.windows()));   // program_screen_read_start
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "context/screen/screen_reader.h"
#include "core/windows/windows.h"
#include "screen/capture.h"
#include "screen/ocr.h"

namespace tavro::app::context {

// LeftOut: the rectangles to leave out of the next capture.
using LeftOut = std::function<std::vector<screen::ScreenRect>()>;

// screen_windows_left_out: the rectangles of `windows`' windows that are visible and marked hidden from
// capture, asked afresh at every capture; a window whose answers fail is passed over. `windows` must
// outlive what it answers.
LeftOut screen_windows_left_out(core::Windows& windows);

// TesseractScreenOcr: ScreenOcr through lib/screen; a tag with no installed model fails with Unsupported
// "the system's text recognition does not read {tag}".
class TesseractScreenOcr final : public ScreenOcr {
 public:
  explicit TesseractScreenOcr(LeftOut left_out, screen::OcrOptions options = {})
      : left_out_(std::move(left_out)), options_(std::move(options)) {}
  [[nodiscard]] Result<std::unique_ptr<ScreenRecognizer>> ocr_engine_for_language(std::string_view tag) override;

 private:
  LeftOut left_out_;
  screen::OcrOptions options_;
};

}  // namespace tavro::app::context
