// Caption painting: a caption text drawn as the 1280 x 240 premultiplied overlay that the frame loop blends onto
// the lower third of every frame: up to two centred lines in a rounded box ending 40 px above the picture's
// bottom. Cairo draws, Pango lays out; the program's caption font ("Pretendard Variable", from its embedded
// WOFF2 bytes) is unpacked by FreeType into a private fontconfig set, and without it the system's "sans-serif"
// draws, without the font's letter spacing.
//
//   auto painter = caption_painter_create(look, font_bytes);   // on the camera worker thread, once
//   if (!painter) run_without_captions();
//   auto overlay = caption_paint(*painter, text);              // only when the text changes
//   if (overlay) image_blend_over(canvas.surface(), *overlay, 0, 480);
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"
#include "camera/caption.h"
#include "camera/compose.h"

namespace tavro::camera {

// The overlay's size and the text block's place in it.
inline constexpr std::uint32_t OVERLAY_WIDTH = 1280;
inline constexpr std::uint32_t OVERLAY_HEIGHT = 240;
inline constexpr double kLayoutWidth = 1032;  // centred between 124 px margins
inline constexpr double kTextLeft = 124;
inline constexpr double kTextBottom = 182;
inline constexpr double kPadX = 28;
inline constexpr double kPadY = 18;
inline constexpr double kBoxRadius = 16;
inline constexpr double kFontSize = 40;
inline constexpr double kLineHeight = 56.8;
inline constexpr double kLetterSpacing = -0.88;  // only with the caption font
inline constexpr std::string_view kCaptionFamily = "Pretendard Variable";
inline constexpr std::string_view kFallbackFamily = "sans-serif";

// CaptionPainter: the drawing surface, the text set-up and the look. One thread: the one that made it.
class CaptionPainter {
 public:
  struct Parts;
  explicit CaptionPainter(std::unique_ptr<Parts> parts);
  CaptionPainter(CaptionPainter&&) noexcept;
  CaptionPainter& operator=(CaptionPainter&&) noexcept;
  ~CaptionPainter();

  // font_from_bytes: whether the caption font was loaded (and the letter spacing applies).
  bool font_from_bytes() const;
  Parts& parts() { return *parts_; }

 private:
  std::unique_ptr<Parts> parts_;
};

// caption_painter_create: a painter over a 1280 x 240 premultiplied ARGB32 surface. With `font_bytes` that are a
// font (TrueType, OpenType, WOFF or WOFF2) holding the family "Pretendard Variable", that family at weight 600;
// else, silently, the system's "sans-serif". Fails only when Cairo or Pango cannot be set up.
[[nodiscard]] Result<CaptionPainter> caption_painter_create(const CaptionLook& look,
                                                            std::optional<std::span<const std::uint8_t>> font_bytes);

// CaptionMetrics: a laid-out text's logical box in pixels (left and top from the layout box's corner) and lines.
struct CaptionMetrics {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  int line_count = 0;
};

// caption_layout: `text` laid out 1032 px wide, centred, wrapped at words and inside a word only when it does
// not fit a line alone, 56.8 px a line. Fails when the text cannot be laid out.
[[nodiscard]] Result<CaptionMetrics> caption_layout(CaptionPainter& painter, std::string_view text);

// caption_fit: the part of `text` that is drawn (caption_tail with this painter's layouts): the whole text in
// fewer than three lines, else its newest words that fit in two, else its last word.
std::string_view caption_fit(CaptionPainter& painter, std::string_view text);

// caption_paint: the overlay of `text` (already normalised): transparent everywhere but the rounded box (28 px
// padding at the sides, 18 px above and below, radius 16, a 1 px white edge at alpha 0.08 when the look is not
// opaque) holding the fitted text, which ends at y 182. 1280 x 240, premultiplied, packed rows. Fails when
// Cairo fails.
[[nodiscard]] Result<BgraImage> caption_paint(CaptionPainter& painter, std::string_view text);

}  // namespace tavro::camera
