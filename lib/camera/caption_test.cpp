/*
 * Checks the look chosen for a contrast word and an opacity, the byte offsets of word starts, and
 * the tail kept when a text does not fit. Layout is replaced by a word count, so a part fits when
 * it holds few enough words and no font is needed. That count is itself built on word_starts, so a
 * wrong offset there can also fail the tail tests.
 */
#include "camera/caption.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace tavro::camera {
namespace {

struct LookCase {
  const char* name;
  const char* contrast;
  double opacity;
  CaptionLook look;
};

constexpr Rgb kDefaultText{243, 245, 248};
constexpr Rgb kDefaultBox{12, 14, 19};

class CameraCaptionLook : public ::testing::TestWithParam<LookCase> {};

TEST_P(CameraCaptionLook, FromTheContrastWordAndOpacity) {
  EXPECT_EQ(camera_caption_look(GetParam().contrast, GetParam().opacity), GetParam().look);
}

// The two named words ignore the opacity: 0.3 and 0.6 both come out as 1.0. A capital Y misses the
// exact match, so 0.3 is raised to 0.5. Infinity gives 0.9, not the 1.0 that limiting to the range
// would give.
INSTANTIATE_TEST_SUITE_P(
    Words, CameraCaptionLook,
    ::testing::Values(
        LookCase{"Yellow", "yellow", 0.3, {1.0F, {255, 225, 77}, {0, 0, 0}}},
        LookCase{"YellowOtherCase", "Yellow", 0.3, {0.5F, kDefaultText, kDefaultBox}},
        LookCase{"White", "white", 0.6, {1.0F, {255, 255, 255}, {0, 0, 0}}},
        LookCase{"AutoInRange", "auto", 0.95, {0.95F, kDefaultText, kDefaultBox}},
        LookCase{"AboveOne", "auto", 1.7, {1.0F, kDefaultText, kDefaultBox}},
        LookCase{"NotANumber", "auto", std::nan(""), {0.9F, kDefaultText, kDefaultBox}},
        LookCase{"Infinity", "", std::numeric_limits<double>::infinity(), {0.9F, kDefaultText, kDefaultBox}},
        LookCase{"MinusInfinity", "high", -std::numeric_limits<double>::infinity(), {0.9F, kDefaultText, kDefaultBox}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WordStarts, AfterEveryRunOfWhiteSpace) {
  EXPECT_EQ(word_starts("one two  three"), (std::vector<std::size_t>{4, 9}));
  EXPECT_EQ(word_starts("  lead"), (std::vector<std::size_t>{2}));
  EXPECT_EQ(word_starts("end "), (std::vector<std::size_t>{}));
  EXPECT_EQ(word_starts("word"), (std::vector<std::size_t>{}));
  // Unicode white space: U+3000 (3 bytes) and U+00A0 (2 bytes) separate words; Hangul letters are 3 bytes each.
  EXPECT_EQ(word_starts("회의\u3000시작\u00a0a"), (std::vector<std::size_t>{9, 17}));
  // Bytes that are no UTF-8 are no white space.
  EXPECT_EQ(word_starts("a \xff b"), (std::vector<std::size_t>{2, 4}));
}

// fits_words: a part fits when it has at most `most` words; counts the calls.
struct WordBudget {
  std::size_t most;
  int calls = 0;
  bool operator()(std::string_view part) {
    ++calls;
    // word_starts leaves out offset 0, so a part that is not empty counts one more: "a short
    // caption" has 2 starts and 3 words.
    return word_starts(part).size() + (part.empty() ? 0 : 1) <= most;
  }
};

TEST(CaptionTail, WholeTextWhenItFits) {
  WordBudget budget{5};
  const std::string_view text = "a short caption";
  // std::function stores a copy of what it is given; std::ref makes that copy count in this one
  // budget.
  EXPECT_EQ(caption_tail(text, std::ref(budget)), text);
  EXPECT_EQ(budget.calls, 1);
}

TEST(CaptionTail, KeepsTheNewestWordsThatFit) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "w" + std::to_string(i) + " ";
  text += "last";
  WordBudget budget{7};
  // Six numbered words and "last" use up the budget of seven; w93 would be the eighth.
  EXPECT_EQ(caption_tail(text, std::ref(budget)), "w94 w95 w96 w97 w98 w99 last");
  // One try of the whole text, then a binary search over the 100 word starts.
  EXPECT_LE(budget.calls, 1 + 8);
}

struct LastWordCase {
  const char* text;
  const char* drawn;
};

class CaptionTailNothingFits : public ::testing::TestWithParam<LastWordCase> {};

TEST_P(CaptionTailNothingFits, DrawsTheLastWordWhole) {
  // A budget of 0 refuses each part that is not empty, which forces the last-word fallback.
  WordBudget none{0};
  EXPECT_EQ(caption_tail(GetParam().text, std::ref(none)), GetParam().drawn);
}

INSTANTIATE_TEST_SUITE_P(Texts, CaptionTailNothingFits,
                         ::testing::Values(LastWordCase{"two words", "words"},
                                           LastWordCase{"Pneumonoultramicroscopicsilicovolcanoconiosis",
                                                        "Pneumonoultramicroscopicsilicovolcanoconiosis"},
                                           LastWordCase{"다음\u3000안건", "안건"}, LastWordCase{"trailing ", ""}));

}  // namespace
}  // namespace tavro::camera
