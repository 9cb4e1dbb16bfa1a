/*
 * Pins the canvas arithmetic to exact bytes: colour conversion, blending and clipping, and the
 * sampling of fitted pictures. Two builders feed the tests: solid makes one-colour pictures, and
 * numbered makes pictures whose colour bytes encode each pixel's place, which source_of reads back
 * from the canvas. One test ties the converted empty canvas to plain_frame_fill, so a change to
 * the canvas colour or the rounding has to be made on both sides.
 */
#include "camera/compose.h"

#include <algorithm>
#include <memory>
#include <span>

#include <gtest/gtest.h>

namespace tavro::camera {
namespace {

BgraImage solid(std::uint32_t width, std::uint32_t height, std::uint8_t b, std::uint8_t g, std::uint8_t r,
                std::uint8_t a) {
  BgraImage image{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  for (std::size_t i = 0; i < image.bytes.size(); i += 4) {
    image.bytes[i] = b;
    image.bytes[i + 1] = g;
    image.bytes[i + 2] = r;
    image.bytes[i + 3] = a;
  }
  return image;
}

// A picture whose every pixel tells its own place: B, G = column (low, high byte), R = row, A = row high byte.
BgraImage numbered(std::uint32_t width, std::uint32_t height) {
  BgraImage image{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = image.bytes.data() + (std::size_t{y} * width + x) * 4;
      p[0] = static_cast<std::uint8_t>(x);
      p[1] = static_cast<std::uint8_t>(x >> 8);
      // Just the low byte of the row is kept, so row 1079 reads back as 1079 - 1024 = 55.
      p[2] = static_cast<std::uint8_t>(y);
      // An alpha other than 255 lets SameSizeIsCopiedOpaque tell a set A byte from a copied one.
      p[3] = 7;
    }
  }
  return image;
}

struct ColourCase {
  const char* name;
  std::uint8_t b, g, r;
  std::uint8_t y, u, v;
};

class ColourTable : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourTable, ConvertEveryPixelAndBlock) {
  const ColourCase& c = GetParam();
  Canvas canvas;
  canvas.fill(c.b, c.g, c.r);
  auto frame = std::make_unique<Nv12Frame>();
  bgra_to_nv12(canvas, *frame);
  const auto luma = std::span(*frame).first(CHROMA_OFFSET);
  EXPECT_EQ(std::count(luma.begin(), luma.end(), c.y), static_cast<std::ptrdiff_t>(CHROMA_OFFSET));
  std::size_t u_right = 0;
  std::size_t v_right = 0;
  // U and V alternate from CHROMA_OFFSET on. Matches are counted and compared once, so a wrong
  // frame gives a few failures and not one for each pair.
  for (std::size_t i = CHROMA_OFFSET; i < NV12_SIZE; i += 2) {
    u_right += (*frame)[i] == c.u;
    v_right += (*frame)[i + 1] == c.v;
  }
  EXPECT_EQ(u_right, (NV12_SIZE - CHROMA_OFFSET) / 2);
  EXPECT_EQ(v_right, (NV12_SIZE - CHROMA_OFFSET) / 2);
  EXPECT_EQ((*frame)[CHROMA_OFFSET], c.u);
  EXPECT_EQ((*frame)[NV12_SIZE - 1], c.v);
}

// The canvas case worked through: Y = (66 * 15 + 129 * 17 + 25 * 20 + 128) >> 8 = 3811 >> 8 = 14,
// plus 16 = 30; U = (540 >> 8) + 128 = 130; V = (-150 >> 8) + 128 = 127, where the shift rounds
// -150 / 256 down to -1.
INSTANTIATE_TEST_SUITE_P(Bt601, ColourTable,
                         ::testing::Values(ColourCase{"canvas", 0x14, 0x11, 0x0F, 30, 130, 127},
                                           ColourCase{"white", 255, 255, 255, 235, 128, 128},
                                           ColourCase{"black", 0, 0, 0, 16, 128, 128},
                                           ColourCase{"red", 0, 0, 255, 82, 90, 240}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Conversion, TheCanvasIsThePlainFrame) {
  const Canvas canvas;
  auto converted = std::make_unique<Nv12Frame>();
  auto plain = std::make_unique<Nv12Frame>();
  bgra_to_nv12(canvas, *converted);
  plain_frame_fill(*plain);
  EXPECT_TRUE(*converted == *plain);
}

TEST(Conversion, OneRedPixelOfABlockAveragesWithRounding) {
  Canvas canvas;
  canvas.fill(0, 0, 0);
  canvas.bytes()[2] = 255;  // the top left pixel red
  auto frame = std::make_unique<Nv12Frame>();
  bgra_to_nv12(canvas, *frame);
  // R̄ = (255 + 2) >> 2 = 64: U = ((-38 * 64 + 128) >> 8) + 128 = 119 (rounded down from -9.0),
  // V = ((112 * 64 + 128) >> 8) + 128 = 156.
  EXPECT_EQ((*frame)[CHROMA_OFFSET], 119);
  EXPECT_EQ((*frame)[CHROMA_OFFSET + 1], 156);
  // Luma is kept per pixel: the red one gives 82 and its black neighbour 16, although both share
  // one chroma pair.
  EXPECT_EQ((*frame)[0], 82);
  EXPECT_EQ((*frame)[1], 16);
  EXPECT_EQ((*frame)[CHROMA_OFFSET + 2], 128);  // the next block is black
}

TEST(Conversion, AlphaPlaysNoPart) {
  Canvas opaque;
  Canvas clear;
  for (std::size_t i = 3; i < CANVAS_SIZE; i += 4) clear.bytes()[i] = 0;
  auto a = std::make_unique<Nv12Frame>();
  auto b = std::make_unique<Nv12Frame>();
  bgra_to_nv12(opaque, *a);
  bgra_to_nv12(clear, *b);
  EXPECT_TRUE(*a == *b);
}

struct BlendRowsCase {
  std::uint32_t y;
  std::uint32_t rows_drawn;
};

class BlendAt : public ::testing::TestWithParam<BlendRowsCase> {};

TEST_P(BlendAt, DrawsTheRowsThatFit) {
  Canvas canvas;
  canvas.fill(0, 0, 0);
  const BgraImage overlay = solid(1280, 240, 255, 255, 255, 255);
  image_blend_over(canvas.surface(), overlay, 0, GetParam().y);
  std::uint32_t white_rows = 0;
  for (std::uint32_t y = 0; y < HEIGHT; ++y) {
    // The first blue byte stands for its row, which is enough because the overlay is as wide as
    // the canvas.
    if (canvas.bytes()[std::size_t{y} * WIDTH * 4] == 255) ++white_rows;
  }
  EXPECT_EQ(white_rows, GetParam().rows_drawn);
}

// From y = 600 there are 720 - 600 = 120 rows left. 720 is the first position with none, and 5000
// would wrap an unchecked unsigned subtraction.
INSTANTIATE_TEST_SUITE_P(Rows, BlendAt,
                         ::testing::Values(BlendRowsCase{480, 240}, BlendRowsCase{600, 120}, BlendRowsCase{720, 0},
                                           BlendRowsCase{5000, 0}));

TEST(Blend, PixelsAsTheRoundingSays) {
  // The alpha of 77 matches no overlay alpha, so a blend that wrote A would show.
  BgraImage destination = solid(4, 1, 200, 100, 0, 77);
  BgraImage overlay{4, 1, {}};
  overlay.bytes = {
      9,   9,   9,   0,    // alpha 0: untouched although its colour bytes are not 0
      10,  20,  30,  255,  // opaque: replaces
      64,  0,   128, 128,  // half: d = (d * 127 + 127) / 255 + s
      250, 250, 250, 1,    // sums above 255 are limited to 255
  };
  image_blend_over(surface_of(destination), overlay, 0, 0);
  const std::vector<std::uint8_t> want = {
      200, 100, 0,   77,  //
      10,  20,  30,  77,  //
      164, 50,  128, 77,  // (200 * 127 + 127) / 255 + 64 = 164, (100 * 127 + 127) / 255 = 50, 0 + 128
      255, 255, 250, 77,  // (200 * 254 + 127) / 255 + 250 = 449 -> 255, 100 -> 350 -> 255, 0 + 250
  };
  EXPECT_EQ(destination.bytes, want);
}

TEST(Blend, ClipsAtTheRightEdgeAndIgnoresShortOverlays) {
  BgraImage destination = solid(3, 2, 0, 0, 0, 255);
  // A 2 x 2 overlay at column 2, row 1 of a 3 x 2 picture has one column and one row left, so one
  // pixel is drawn.
  image_blend_over(surface_of(destination), solid(2, 2, 255, 255, 255, 255), 2, 1);
  EXPECT_EQ(destination.bytes[(1 * 3 + 2) * 4], 255);  // the one pixel inside
  EXPECT_EQ(destination.bytes[(1 * 3 + 1) * 4], 0);
  EXPECT_EQ(destination.bytes[(0 * 3 + 2) * 4], 0);

  BgraImage short_overlay = solid(2, 2, 255, 255, 255, 255);
  // One byte short of the 16 that 2 x 2 needs: nothing is drawn, not even the three whole pixels.
  short_overlay.bytes.resize(15);
  BgraImage untouched = solid(3, 2, 0, 0, 0, 255);
  image_blend_over(surface_of(untouched), short_overlay, 0, 0);
  EXPECT_EQ(untouched, solid(3, 2, 0, 0, 0, 255));
}

struct FitCase {
  std::uint32_t width, height;
  CoverFit fit;
};

class FitOf : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitOf, CoversTheCanvasCuttingBothSidesEqually) {
  const FitCase& c = GetParam();
  EXPECT_EQ(cover_fit(c.width, c.height), c.fit);
}

// The fractions are compared as stored, not reduced: 1280 x 720 must give 1280 / 1280. 1920 x 1080
// has the canvas's ratio and takes the width branch. For 640 x 480, y_off = (480 * 1280 - 720 *
// 640) / 2560 = 60.
INSTANTIATE_TEST_SUITE_P(Sizes, FitOf,
                         ::testing::Values(FitCase{1920, 1080, {1920, 1280, 0, 0}},
                                           FitCase{640, 480, {640, 1280, 0, 60}},
                                           FitCase{2560, 720, {720, 720, 640, 0}},
                                           FitCase{1280, 720, {1280, 1280, 0, 0}}));

// The canvas pixel at x, y holds the numbered picture's column and row.
std::pair<std::uint32_t, std::uint32_t> source_of(const Canvas& canvas, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = canvas.bytes().data() + (std::size_t{y} * WIDTH + x) * 4;
  return {static_cast<std::uint32_t>(p[0] | (p[1] << 8)), p[2]};
}

TEST(Fit, SamplesPixelCentres) {
  Canvas canvas;
  image_fit_cover(canvas, numbered(1920, 1080));
  // sx = (1920x + 960) / 1280, sy likewise; the row is kept in its low byte.
  EXPECT_EQ(source_of(canvas, 0, 0), std::make_pair(0u, 0u));
  EXPECT_EQ(source_of(canvas, 1, 1), std::make_pair(2u, 2u));
  EXPECT_EQ(source_of(canvas, 2, 3), std::make_pair(3u, 5u));
  EXPECT_EQ(source_of(canvas, 1279, 719), std::make_pair(1919u, 1079u % 256));

  // The same canvas is used again; this fit writes each pixel, so nothing of the earlier picture
  // remains.
  image_fit_cover(canvas, numbered(640, 480));
  // sy = (640y + 320) / 1280 + 60.
  EXPECT_EQ(source_of(canvas, 0, 0), std::make_pair(0u, 60u));
  EXPECT_EQ(source_of(canvas, 3, 719), std::make_pair(1u, (359u + 60u) % 256));

  image_fit_cover(canvas, numbered(2560, 720));
  // Of 2560 columns 640 are cut on each side, so 640 to 1919 remain.
  EXPECT_EQ(source_of(canvas, 0, 0), std::make_pair(640u, 0u));
  EXPECT_EQ(source_of(canvas, 1279, 5), std::make_pair(1919u, 5u));
}

TEST(Fit, ColumnTableHoldsByteOffsetsWithinTheRow) {
  const std::vector<std::uint32_t> table = cover_column_table(cover_fit(2560, 720), 2560);
  ASSERT_EQ(table.size(), WIDTH);
  EXPECT_EQ(table.front(), 640u * 4);
  EXPECT_EQ(table.back(), 1919u * 4);
  // A one-pixel-wide picture samples its only column everywhere.
  const std::vector<std::uint32_t> narrow = cover_column_table(cover_fit(1, 1), 1);
  // The scale is 1 / 1280, so the last column gives (1279 + 0) / 1280 = 0.
  EXPECT_EQ(narrow.back(), 0u);
}

TEST(Fit, SameSizeIsCopiedOpaque) {
  // At scale 1280 / 1280 the sample is (1280x + 640) / 1280 = x, so each pixel maps to itself.
  const BgraImage picture = numbered(1280, 720);
  Canvas canvas;
  image_fit_cover(canvas, picture);
  std::size_t same = 0;
  for (std::size_t i = 0; i < CANVAS_SIZE; i += 4) {
    same += canvas.bytes()[i] == picture.bytes[i] && canvas.bytes()[i + 1] == picture.bytes[i + 1] &&
            canvas.bytes()[i + 2] == picture.bytes[i + 2] && canvas.bytes()[i + 3] == 255;
  }
  EXPECT_EQ(same, CANVAS_SIZE / 4);
}

TEST(Fit, EmptyOrShortPicturesLeaveTheCanvas) {
  const Canvas plain;
  // The last picture has 15 bytes where 16 are needed; its 200s differ from the canvas bytes, so a
  // partial copy would show.
  for (const BgraImage& picture : {BgraImage{0, 0, {}}, BgraImage{0, 720, {}}, BgraImage{1280, 0, {}},
                                   BgraImage{2, 2, std::vector<std::uint8_t>(15, 200)}}) {
    Canvas canvas;
    image_fit_cover(canvas, picture);
    EXPECT_TRUE(std::equal(canvas.bytes().begin(), canvas.bytes().end(), plain.bytes().begin()))
        << picture.width << " x " << picture.height;
  }
}

}  // namespace
}  // namespace tavro::camera
