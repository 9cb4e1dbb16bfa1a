#include "screen/ocr.h"

#include <gtest/gtest.h>

#include "screen/testing/text_picture.h"

// The tests draw their text with Cairo (the screen library itself does not use it): Cairo and fontconfig keep
// their caches for the life of the process, which the leak checker reports at exit.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libcairo.so\n"; }
// Cairo's Xlib surfaces take the device's lock and the surface's in either order, on the one thread that draws:
// the thread sanitizer reports the order as a possible deadlock inside Cairo, which no second thread can meet.
extern "C" const char* __tsan_default_suppressions();
extern "C" const char* __tsan_default_suppressions() { return "deadlock:libcairo.so\n"; }

namespace tavro::screen {
namespace {

TEST(OcrModelName, TagsChooseTesseractModels) {
  struct Case {
    std::string_view tag;
    std::optional<std::string> model;
  };
  const Case cases[] = {
      {"en-US", "eng"},
      {"ko-KR", "kor"},
      {"ja-JP", "jpn"},
      {"zh-Hans-CN", "chi_sim"},
      {"es-ES", "spa"},
      {"de-DE", "deu"},
      {"fr", "fra"},
      {"EN-gb", "eng"},
      {"xx", "xx"},
      {"zh-Hant", "zh"},
      {"", std::nullopt},
      {"en_US", std::nullopt},
      {"../e", std::nullopt},
      {"e", std::nullopt},
      {"engl-US", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ocr_model_name(c.tag), c.model) << c.tag;
}

TEST(OcrEngineForLanguage, ATagWithoutAModelNamesTheTagUnchanged) {
  for (std::string_view tag : {"", "xx", "en_US", "zh-Hant", "de-DE", "../eng"}) {
    auto engine = ocr_engine_for_language(tag);
    ASSERT_FALSE(engine) << tag;
    EXPECT_EQ(engine.error().kind, ScreenErrorKind::Language);
    EXPECT_EQ(engine.error().display(), "the system's text recognition does not read " + std::string(tag));
  }
  for (std::string_view tag : {"en-US", "ko-KR", "ja-JP", "zh-Hans-CN", "es-ES"}) {
    EXPECT_TRUE(ocr_engine_for_language(tag)) << tag;
  }
}

ScreenPicture filled(std::uint32_t width, std::uint32_t height) {
  ScreenPicture picture{.width = width, .height = height};
  picture.rgba.resize(std::size_t{width} * height * 4);
  for (std::size_t i = 0; i < picture.rgba.size(); ++i) picture.rgba[i] = static_cast<std::uint8_t>(i * 7);
  return picture;
}

TEST(OcrFit, HalvesWhileASideExceedsTheLimit) {
  struct Case {
    std::uint32_t width, height, limit, fit_width, fit_height;
  };
  const Case cases[] = {
      {4000, 3000, 1000, 1000, 750},  // twice
      {1001, 600, 1000, 500, 300},    // once, the last column dropped
      {5000, 1, 1000, 5000, 1},       // never: a side below 2
      {3, 3, 0, 1, 1},                // a limit of 0 counts as 1
      {800, 600, kNoSizeLimit, 800, 600},
  };
  for (const Case& c : cases) {
    const ScreenPicture fit = ocr_fit(filled(c.width, c.height), c.limit);
    EXPECT_EQ(fit.width, c.fit_width) << c.width << "x" << c.height;
    EXPECT_EQ(fit.height, c.fit_height) << c.width << "x" << c.height;
    EXPECT_EQ(fit.rgba.size(), std::size_t{fit.width} * fit.height * 4);
  }
}

TEST(OcrFit, AveragesEachByteOfABlockDroppingTheRemainder) {
  // Pixels 1, 2 / 2, 2 in every byte, and a third column that is dropped: (1 + 2 + 2 + 2) >> 2 = 1.
  ScreenPicture picture{.width = 3, .height = 2};
  const std::uint8_t rows[2][3] = {{1, 2, 200}, {2, 2, 200}};
  for (const auto& row : rows) {
    for (std::uint8_t value : row) picture.rgba.insert(picture.rgba.end(), 4, value);
  }
  const ScreenPicture fit = ocr_fit(std::move(picture), 1);
  ASSERT_EQ(fit.width, 1u);
  EXPECT_EQ(fit.rgba, (std::vector<std::uint8_t>{1, 1, 1, 1}));
}

class OcrRead : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = ocr_engine_for_language("en-US");
    ASSERT_TRUE(made) << made.error().display();
    engine = std::move(*made);
  }
  std::unique_ptr<OcrEngine> engine;
};

TEST_F(OcrRead, LinesInReadingOrderJoinedByNewlines) {
  auto text = ocr_read_image(*engine, testing::text_picture(900, 500, {"Alpha", "Bravo", "Charlie"}));
  ASSERT_TRUE(text) << text.error().display();
  EXPECT_EQ(*text, "Alpha\nBravo\nCharlie");
}

TEST_F(OcrRead, ABlankPictureReadsAsNothing) {
  auto text = ocr_read_image(*engine, testing::text_picture(640, 480, {}));
  ASSERT_TRUE(text) << text.error().display();
  EXPECT_EQ(*text, "");
}

TEST_F(OcrRead, AnEngineWithALimitReadsThePictureHalved) {
  auto limited = ocr_engine_for_language("en-US", {.max_dimension = 1000});
  ASSERT_TRUE(limited);
  auto text = ocr_read_image(**limited, testing::text_picture(2000, 1000, {"Quarterly results"}, 110));
  ASSERT_TRUE(text) << text.error().display();
  EXPECT_EQ(*text, "Quarterly results");
}

TEST_F(OcrRead, AShortBufferIsARecognitionError) {
  ScreenPicture picture = filled(10, 10);
  picture.rgba.resize(20);
  auto text = ocr_read_image(*engine, std::move(picture));
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().kind, ScreenErrorKind::Recognition);
}

}  // namespace
}  // namespace tavro::screen
