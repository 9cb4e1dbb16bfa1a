/*
 * Runs each text against one phrase list in both modes, so that the effect of a starred entry
 * shows as a difference between the two results.
 */
#include "translate/text/word_list.h"

#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

TEST(WordListMatch, WholeAndPrefixEntries) {
  // The bare star and the dots guard the empty folds: an empty stem is a prefix of every text, so
  // "*" would otherwise match them all in prefix mode.
  const std::vector<std::string_view> phrases = {"Thank you for watching", "Subtitles by*", "*", "...", "구독"};
  struct Case {
    std::string_view text;
    bool whole, prefix;
  };
  const std::vector<Case> cases = {
      {"thank you for watching!", true, true},
      {"Thank you for watching. Thank you for watching.", true, true},  // said twice
      {"Thank you for watching this", false, false},
      {"Subtitles by the community", false, true},  // starred: prefix mode only
      {"subtitles by", false, true},
      {"구독 구독", true, true},
      {"...", false, false},  // folds to nothing
      {"", false, false},
      {"Thank you", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(word_list_match(c.text, phrases, false), c.whole) << c.text;
    EXPECT_EQ(word_list_match(c.text, phrases, true), c.prefix) << c.text;
  }
}

}  // namespace
}  // namespace tavro::translate
