#include "core/marks/meeting_marks.h"

#include <string>

#include <gtest/gtest.h>

namespace tavro::app::core {
namespace {

using nlohmann::json;

TEST(MarkRelabel, StoresTheWordsJoinedBySingleBlanks) {
  MeetingMarks marks = {{4, {{"label", ""}, {"waiting", false}}}};
  EXPECT_TRUE(mark_relabel(marks, 4, "  Budget\n\n agreed \t for\xe3\x80\x80Q3  "));
  EXPECT_EQ(marks[4]["label"], "Budget agreed for Q3");
  EXPECT_FALSE(mark_relabel(marks, 4, "Budget agreed for Q3"));  // the same label again
  EXPECT_FALSE(mark_relabel(marks, 5, "Other"));                 // no such mark
  EXPECT_EQ(marks.size(), 1u);
}

TEST(MarkRelabel, KeepsTheFirstSixtyCharacters) {
  MeetingMarks marks = {{1, json::object()}};
  std::string text;
  for (int i = 0; i < 35; ++i) text += "가";  // 3 bytes each
  text += std::string(35, 'a');
  ASSERT_TRUE(mark_relabel(marks, 1, text));
  const std::string label = marks[1]["label"];
  std::string expected;
  for (int i = 0; i < 35; ++i) expected += "가";
  expected += std::string(25, 'a');
  EXPECT_EQ(label, expected);
  EXPECT_EQ(mark_label_of(std::string(70, 'x')), std::string(60, 'x'));
  EXPECT_EQ(mark_label_of(" \n "), "");
}

TEST(MarkRelabel, LeavesNoBlankWhereTheCutFalls) {
  // The 60th character would be the blank between two words: the label ends with the first word.
  EXPECT_EQ(mark_label_of(std::string(59, 'x') + "   yz"), std::string(59, 'x'));
  EXPECT_EQ(mark_label_of(std::string(58, 'x') + " yz"), std::string(58, 'x') + " y");
}

TEST(LineEntryMove, MovesOrDropsAnExistingEntry) {
  LineEntries entries = {{1, "one"}, {2, "two"}, {3, "three"}};
  EXPECT_TRUE(line_entry_move(entries, 1, true, 3));
  EXPECT_EQ(entries, (LineEntries{{2, "two"}, {3, "one"}}));
  EXPECT_TRUE(line_entry_move(entries, 2, false, 9));
  EXPECT_EQ(entries, (LineEntries{{3, "one"}}));
  EXPECT_FALSE(line_entry_move(entries, 7, true, 3));
  EXPECT_EQ(entries, (LineEntries{{3, "one"}}));
  EXPECT_TRUE(line_entry_move(entries, 3, true, 3));  // onto itself: kept
  EXPECT_EQ(entries, (LineEntries{{3, "one"}}));
}

}  // namespace
}  // namespace tavro::app::core
