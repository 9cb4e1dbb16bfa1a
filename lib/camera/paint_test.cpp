#include "camera/paint.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "camera/testing/pictures.h"
#include "test_paths.h"

// fontconfig keeps some of what it read for a font added to a set and of its own configuration files past the
// set's end; only leaks inside it are let through.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
// Pango's FreeType font map loads fontconfig's configuration on a thread of its own; the races the thread
// sanitizer sees between it and the painting thread lie inside those uninstrumented libraries.
extern "C" const char* __tsan_default_suppressions();
extern "C" const char* __tsan_default_suppressions() {
  return "race:libpangoft2-1.0.so\nrace:libglib-2.0.so\nrace:libfontconfig.so\n";
}

namespace tavro::camera {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> paint_read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

const std::vector<std::uint8_t>& caption_font() {
  static const std::vector<std::uint8_t> bytes = paint_read_bytes(TAVRO_CAPTION_FONT);
  return bytes;
}

CaptionPainter painter_with(std::optional<std::span<const std::uint8_t>> bytes, CaptionLook look = {}) {
  auto painter = caption_painter_create(look, bytes);
  EXPECT_TRUE(painter) << painter.error().message;
  return std::move(*painter);
}

TEST(CaptionPainter, LoadsTheCaptionFontOnlyFromAFontWithItsFamily) {
  ASSERT_GT(caption_font().size(), 1000u) << TAVRO_CAPTION_FONT;
  EXPECT_TRUE(painter_with(caption_font()).font_from_bytes());

  std::vector<std::uint8_t> truncated(caption_font().begin(), caption_font().begin() + 4096);  // keeps "wOF2"
  const std::string not_a_font = "this is not a font at all, only words";
  const std::vector<std::uint8_t> no_font(not_a_font.begin(), not_a_font.end());
  const fs::path sans = testing::system_sans_font_file();
  ASSERT_FALSE(sans.empty());
  const std::vector<std::uint8_t> other_family = paint_read_bytes(sans);
  struct Case {
    const char* name;
    std::optional<std::span<const std::uint8_t>> bytes;
  };
  for (const Case& c :
       {Case{"no bytes", std::nullopt}, Case{"empty", std::span<const std::uint8_t>()}, Case{"no font", no_font},
        Case{"a WOFF2 that does not unpack", truncated}, Case{"another family", other_family}}) {
    auto painter = caption_painter_create(CaptionLook{}, c.bytes);
    ASSERT_TRUE(painter) << c.name;
    EXPECT_FALSE(painter->font_from_bytes()) << c.name;
    // The fallback still draws.
    const auto metrics = caption_layout(*painter, "Hello");
    ASSERT_TRUE(metrics) << c.name;
    EXPECT_GT(metrics->width, 20) << c.name;
  }
}

TEST(CaptionLayout, LinesAre56Point8High) {
  CaptionPainter painter = painter_with(caption_font());
  const auto one = caption_layout(painter, "Good morning");
  ASSERT_TRUE(one);
  EXPECT_EQ(one->line_count, 1);
  EXPECT_NEAR(one->height, 56.8, 0.01);
  // Centred in the 1032 px box.
  EXPECT_NEAR(one->left + one->width / 2, 516, 1);
}

TEST(CaptionFit, TwoLinesAreDrawnWhole) {
  CaptionPainter painter = painter_with(caption_font());
  const std::string text = "We will start with the quarterly numbers and then go through the plan for next year";
  const auto metrics = caption_layout(painter, text);
  ASSERT_TRUE(metrics);
  ASSERT_EQ(metrics->line_count, 2);
  EXPECT_EQ(caption_fit(painter, text), text);
}

TEST(CaptionFit, ThreeLinesAreCutSoTheNewestWordsStay) {
  CaptionPainter painter = painter_with(caption_font());
  const std::string text =
      "First we look back at what happened in the last quarter, then at the numbers of every team, and at the end "
      "we decide who takes which task for the launch next month";
  ASSERT_GE(caption_layout(painter, text)->line_count, 3);
  const std::string_view drawn = caption_fit(painter, text);
  ASSERT_LT(drawn.size(), text.size());
  EXPECT_TRUE(text.ends_with(drawn));
  EXPECT_EQ(text[text.size() - drawn.size() - 1], ' ');  // cut at a word start
  EXPECT_EQ(caption_layout(painter, drawn)->line_count, 2);
  // One word more would not fit: the tail is the longest that does.
  const std::size_t before = text.rfind(' ', text.size() - drawn.size() - 2);
  ASSERT_NE(before, std::string::npos);
  EXPECT_GE(caption_layout(painter, std::string_view(text).substr(before + 1))->line_count, 3);
}

TEST(CaptionFit, OneWordTooLongForTwoLinesIsDrawnWhole) {
  CaptionPainter painter = painter_with(caption_font());
  const std::string word(120, 'W');
  EXPECT_GE(caption_layout(painter, word)->line_count, 3);
  EXPECT_EQ(caption_fit(painter, word), word);
  EXPECT_EQ(caption_fit(painter, "before " + word), word);
}

// The overlay's box as caption_paint places it, one pixel wider on every side for the edge's antialiasing.
struct Box {
  double left, top, right, bottom;
};
Box box_of(const CaptionMetrics& m) {
  return {kTextLeft + m.left - kPadX - 1, kTextBottom - m.height + m.top - kPadY - 1,
          kTextLeft + m.left + m.width + kPadX + 1, kTextBottom + m.top + kPadY + 1};
}

struct Drawn {
  std::size_t outside_nonzero = 0;
  std::size_t inside_opaque = 0;
  std::size_t inside = 0;
};
Drawn look_at(const BgraImage& overlay, const Box& box) {
  Drawn drawn;
  for (std::uint32_t y = 0; y < overlay.height; ++y) {
    for (std::uint32_t x = 0; x < overlay.width; ++x) {
      const std::uint8_t* p = overlay.bytes.data() + (std::size_t{y} * overlay.width + x) * 4;
      // A pixel is inside when any part of it is.
      const bool in = x + 1 > box.left && x < box.right && y + 1 > box.top && y < box.bottom;
      if (in) {
        ++drawn.inside;
        if (p[3] > 0) ++drawn.inside_opaque;
      } else if (p[0] | p[1] | p[2] | p[3]) {
        ++drawn.outside_nonzero;
      }
    }
  }
  return drawn;
}

struct PaintCase {
  const char* name;
  const char* text;
  float opacity;
  bool caption_font = true;  // false: the system's font
};

class CaptionPaint : public ::testing::TestWithParam<PaintCase> {};

TEST_P(CaptionPaint, DrawsOnlyInsideTheRoundedBox) {
  CaptionPainter painter = painter_with(
      GetParam().caption_font ? std::optional<std::span<const std::uint8_t>>(caption_font()) : std::nullopt,
      camera_caption_look("auto", GetParam().opacity));
  const auto overlay = caption_paint(painter, GetParam().text);
  ASSERT_TRUE(overlay) << overlay.error().message;
  ASSERT_EQ(overlay->width, 1280u);
  ASSERT_EQ(overlay->height, 240u);
  ASSERT_EQ(overlay->bytes.size(), 1'228'800u);
  const auto metrics = caption_layout(painter, caption_fit(painter, GetParam().text));
  ASSERT_TRUE(metrics);
  const Box box = box_of(*metrics);
  EXPECT_GE(box.top, 0);
  EXPECT_NEAR(box.bottom, 182 + 18 + 1, 1);  // 40 px above the picture's bottom once at row 480
  const Drawn drawn = look_at(*overlay, box);
  EXPECT_EQ(drawn.outside_nonzero, 0u);
  EXPECT_GT(drawn.inside_opaque, drawn.inside * 9 / 10);  // the box is filled
  // Premultiplied: no colour byte above its alpha.
  for (std::size_t i = 0; i < overlay->bytes.size(); i += 4) {
    ASSERT_LE(std::max({overlay->bytes[i], overlay->bytes[i + 1], overlay->bytes[i + 2]}), overlay->bytes[i + 3]);
  }
  EXPECT_TRUE(testing::png_save(
      *overlay, fs::path(TAVRO_CAMERA_PICTURES) / ("overlay-" + std::string(GetParam().name) + ".png")));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CaptionPaint,
    ::testing::Values(
        PaintCase{"english", "We will start with the quarterly numbers and then the plan", 0.9F},
        PaintCase{"korean",
                  "오늘 회의에서는 지난 분기 실적을 먼저 살펴보고, 다음 달 출시 일정과 담당자를 정하겠습니다. "
                  "마지막으로 질문을 받겠습니다",
                  0.9F},
        PaintCase{"opaque", "Short line", 1.0F},
        PaintCase{"japanese", "本日の会議では、まず前四半期の実績を確認し、次に来月の発売日程を決めます", 0.9F},
        PaintCase{"fallback", "Without the caption font: the system's sans-serif", 0.9F, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CaptionPaint, RepaintingClearsTheLastText) {
  CaptionPainter painter = painter_with(caption_font());
  ASSERT_TRUE(caption_paint(painter, "A much longer first caption that fills the box from side to side"));
  const auto second = caption_paint(painter, "Hi");
  ASSERT_TRUE(second);
  const auto metrics = caption_layout(painter, "Hi");
  EXPECT_EQ(look_at(*second, box_of(*metrics)).outside_nonzero, 0u);
}

TEST(CaptionPaint, AnEmptyFittedTextLeavesTheOverlayClear) {
  CaptionPainter painter = painter_with(caption_font());
  // Nothing fits and the text ends in white space: the part after it is empty.
  const std::string text = std::string(300, 'M') + " ";
  const auto overlay = caption_paint(painter, text);
  ASSERT_TRUE(overlay);
  EXPECT_EQ(std::count(overlay->bytes.begin(), overlay->bytes.end(), 0), 1'228'800);
}

}  // namespace
}  // namespace tavro::camera
