#include "engine/slides/slide_lines.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(SlideLinesTake, CleansCutsAndKeepsOnlyDistinctLinesWithLetters) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
  };
  const std::string e_acute = "\xC3\xA9";
  const Case cases[] = {
      {"white space collapses and a carriage return goes", "  Q3   revenue\r\n", {"Q3 revenue"}},
      {"tabs and wide spaces collapse too", "\tQ3\xE3\x80\x80\xE3\x80\x80revenue ", {"Q3 revenue"}},
      {"a last line without a line feed counts", "first line\nlast line", {"first line", "last line"}},
      {"numbered dots and dashes have no letters", "1. 2. 3.\n--------\n12345\nok.\nTitle", {"Title"}},
      {"a tilde letter counts", "año", {"año"}},
      {"letters of other scripts count; two are too few", "한국어\n予算", {"한국어"}},
      {"the same line twice is taken once", "Agenda\nBudget\nAgenda\n  Agenda  ", {"Agenda", "Budget"}},
      {"a long line keeps its first 300 characters", repeated("a", 400), {repeated("a", 300)}},
      {"a line of exactly 300 characters stays whole", repeated("b", 300), {repeated("b", 300)}},
      {"the cut counts characters, not bytes", repeated(e_acute, 400), {repeated(e_acute, 300)}},
      {"the cut counts the collapsed spaces", repeated("ab   ", 200), {repeated("ab ", 100)}},
      {"invalid bytes read as the replacement character",
       "ab\xFF"
       "c\xC3",
       {"ab\xEF\xBF\xBD"
        "c\xEF\xBF\xBD"}},
      {"an empty text", "", {}},
  };
  for (const Case& c : cases) {
    SlideSeen seen;
    EXPECT_EQ(slide_lines_take(40, c.text, seen), c.lines) << c.what;
    EXPECT_EQ(seen.size(), c.lines.size()) << c.what;
  }
}

TEST(SlideLinesTake, StopsAfterItsCountAndReadsNothingForZero) {
  const std::string text = "Agenda\nBudget\nHiring\nRoadmap";
  SlideSeen seen;
  EXPECT_TRUE(slide_lines_take(0, text, seen).empty());
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(slide_lines_take(2, text, seen), (std::vector<std::string>{"Agenda", "Budget"}));
  EXPECT_EQ(seen, (SlideSeen{"Agenda", "Budget"}));  // the lines after the second were not read

  SlideTextLines lines{.text = text};
  SlideSeen fresh;
  ASSERT_EQ(slide_text_prepare(lines, fresh), "Agenda");
  EXPECT_EQ(lines.at, 7u);
}

TEST(SlideLineRecords, CopyWhatTheCacheHoldsForEachLine) {
  const SlideTranslations cache = {{"Agenda", "Tagesordnung"}, {"Budget", std::nullopt}};
  const std::vector<std::string> lines = {"Budget", "Hiring", "Agenda"};
  EXPECT_EQ(slide_line_records(lines, cache),
            (std::vector<SlideLineRecord>{{.text = "Budget", .translation = std::nullopt, .cached = true},
                                          {.text = "Hiring", .translation = std::nullopt, .cached = false},
                                          {.text = "Agenda", .translation = "Tagesordnung", .cached = true}}));
}

}  // namespace
}  // namespace tavro::engine
