#include "assist/speak_to_type/speak_to_type_insert.h"

#include <string>

#include <gtest/gtest.h>

namespace tavro::app::assist {
namespace {

using namespace std::string_literals;

TEST(InsertionText, EveryRunOfSpaceOrControlIsOneSpaceAndNothingElseChanges) {
  struct Case {
    std::string text;
    std::string inserted;
  };
  const Case cases[] = {
      {"Let's meet at 3 on Friday 🙂", "Let's meet at 3 on Friday 🙂"},
      {"first line\nsecond\r\n\tthird", "first line second third"},
      {"  \n leading and trailing \t ", "leading and trailing"},
      {"회의는\u3000세 시에\u00a0해요", "회의는 세 시에 해요"},
      {"a\0b\x1b"
       "c\u0085d"s,
       "a b c d"},
      {"e\u0301 and 👩\u200d💻 stay whole", "e\u0301 and 👩\u200d💻 stay whole"},
      {"<b>%s $(rm)</b> \\n", "<b>%s $(rm)</b> \\n"},
      {"\xff broken \xc3", "\xff broken \xc3"},
      {"\n\t ", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(insertion_text(c.text), c.inserted) << c.text;
}

TEST(InsertModeOf, OnlyTypeAndPasteAreTheirOwnModes) {
  EXPECT_EQ(insert_mode_of("type"), InsertMode::Type);
  EXPECT_EQ(insert_mode_of("paste"), InsertMode::Paste);
  for (const char* other : {"auto", "", "Type", "PASTE", " type", "clipboard"}) {
    EXPECT_EQ(insert_mode_of(other), InsertMode::Auto) << other;
  }
}

}  // namespace
}  // namespace tavro::app::assist
