// A slide's text made into its lines, and the lines paired with the translation cache.
#include "engine/slides/slide_lines.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A fresh `seen` on each call keeps one text's lines from hiding another's.
std::vector<std::string> lines_of(std::string_view text, std::size_t count = 40) {
  std::unordered_set<std::string> seen;
  return slide_lines_take(count, text, seen);
}

// Counts the bytes that aren't UTF-8 continuation bytes (10xxxxxx), which is one per character:
// the three bytes of "한" count 1.
std::size_t chars_of(std::string_view text) {
  std::size_t chars = 0;
  for (const char c : text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return chars;
}

TEST(SlideLines, TheTextBecomesCleanDistinctLines) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
  };
  // Lines are judged by letters, not length: "Q3 4" has one and goes, "año" has three in four
  // bytes and stays, and "예" has one and goes. The repeated "  Agenda " is recognized only because
  // cleaning comes before the comparison.
  const std::vector<Case> cases = {
      {"white space collapsed, CRLF", "  Q3   revenue\r\nNext", {"Q3 revenue", "Next"}},
      {"the last line without a line feed", "Agenda\nBudget", {"Agenda", "Budget"}},
      {"numbered dots and dashes have no letters", "1. 2. 3.\n-----\nPlan", {"Plan"}},
      {"digits do not count", "Q3\nQ3 4", {}},
      {"año counts three letters", "año", {"año"}},
      {"a repeated line is taken once", "Agenda\nBudget\n  Agenda ", {"Agenda", "Budget"}},
      {"Korean letters count", "예산안\n예", {"예산안"}},
      {"tabs and no-break spaces are white space", "Big\t\u00A0plan\u3000ahead", {"Big plan ahead"}},
      {"invalid UTF-8 becomes U+FFFD", "Bad \xFF byte", {"Bad \uFFFD byte"}},
      {"empty text", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(lines_of(c.text), c.lines);
  }
}

TEST(SlideLines, ALongLineKeepsItsFirst300CharactersWhole) {
  const std::string exact(300, 'a');
  EXPECT_THAT(lines_of(exact), ElementsAre(exact));
  EXPECT_THAT(lines_of(std::string(400, 'b')), ElementsAre(std::string(300, 'b')));

  // Three bytes per character: a cut by bytes would stop at 100 characters, while the limit of 300
  // characters leaves 900 bytes.
  std::string korean;
  for (int i = 0; i < 400; ++i) korean += "한";
  const std::vector<std::string> cut = lines_of(korean);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(chars_of(cut[0]), 300u);
  EXPECT_EQ(cut[0].size(), 900u) << "cut on a character boundary";
}

TEST(SlideLines, OnlyTheLinesAskedForAreRead) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "Line " + std::to_string(i) + "\n";
  const std::vector<std::string> lines = lines_of(text, 40);
  ASSERT_EQ(lines.size(), 40u);
  EXPECT_EQ(lines.back(), "Line 39");
  EXPECT_THAT(lines_of(text, 0), IsEmpty());

  // Reads one line directly, since `rest` shows how far the reader got: just past the first line
  // feed.
  std::unordered_set<std::string> seen;
  SlideTextLines reader{.rest = text};
  ASSERT_EQ(slide_text_prepare(reader, seen), "Line 0");
  EXPECT_EQ(reader.rest.substr(0, 7), "Line 1\n") << "the rest is not read yet";
}

TEST(SlideLines, RecordsCarryWhatTheCacheHolds) {
  // Three cache states: translated, given up (an entry without a value, so done) and absent (not
  // done).
  const SlideTranslations cache = {{"Agenda", "안건"}, {"Budget", std::nullopt}};
  const std::vector<std::string> lines = {"Agenda", "Budget", "Hiring"};
  EXPECT_THAT(slide_line_records(lines, cache),
              ElementsAre(SlideLineRecord{.text = "Agenda", .translation = "안건", .done = true},
                          SlideLineRecord{.text = "Budget", .done = true}, SlideLineRecord{.text = "Hiring"}));
}

}  // namespace
}  // namespace tavro::engine
