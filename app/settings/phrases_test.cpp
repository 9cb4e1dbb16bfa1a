#include "settings/phrases.h"

#include <gtest/gtest.h>

namespace tavro::app::settings {
namespace {

using Phrases = std::vector<std::string>;

TEST(QuickPhrases, TidyBoundsCountLengthAndWhiteSpace) {
  struct Case {
    Phrases in;
    Phrases out;
  };
  std::string hangul;
  for (int i = 0; i < 130; ++i) hangul += "\xEA\xB0\x80";  // 가, three bytes each
  std::string hangul_cut;
  for (int i = 0; i < 120; ++i) hangul_cut += "\xEA\xB0\x80";
  // 200 characters whose 120th is a blank: the cut ends in it, and it goes.
  const std::string blank_at_cut = std::string(119, 'a') + " " + std::string(80, 'b');
  const Case cases[] = {
      {{blank_at_cut}, {std::string(119, 'a')}},
      {{"\t \t", "a"}, {"", "a"}},
      {{"1", "2", "3", "4", "5", "6", "7", "8"}, {"1", "2", "3", "4", "5", "6"}},
      {{" \ta  b "}, {"a b"}},
      {{"x\xC2\xA0\xE3\x80\x80y\n"}, {"x y"}},  // no-break and ideographic spaces are white space
      {{"a", "", " "}, {"a"}},
      {{"", "a"}, {"", "a"}},
      {{" ", "\t"}, {}},
      {{hangul}, {hangul_cut}},                                         // characters, not bytes
      {{"1", "2", "3", "4", "5", "", "7"}, {"1", "2", "3", "4", "5"}},  // cut to six, then the empty end goes
  };
  for (const Case& c : cases) {
    Phrases phrases = c.in;
    settings_list_tidy(phrases);
    EXPECT_EQ(phrases, c.out) << ::testing::PrintToString(c.in);
  }
}

}  // namespace
}  // namespace tavro::app::settings
