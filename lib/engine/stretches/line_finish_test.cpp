// Finishing a line's text: capitals after a sentence end, filler and phantom lines (with the "Subtitles by …"
// beginnings), and the check of a stretch that continues the last line.
#include "engine/stretches/line_finish.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

TEST(LineFinish, CapitalsComeBackOnlyAfterASentenceEndAndNotForMixedCaseWords) {
  struct Case {
    std::string text;
    bool ended;
    std::string expected;
  };
  const Case cases[] = {
      {"sales rose", true, "Sales rose"},
      {"iPhone sales rose", true, "iPhone sales rose"},
      {" über alles", true, " Über alles"},
      {"sales rose", false, "sales rose"},
      {"ßtraße", true, "SStraße"},  // the full mapping may be longer
      {"   ", true, "   "},
      {"42 sales", true, "42 sales"},
      {"sales rose A ", true, "sales rose A "},  // a capital anywhere later keeps the form
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(capitalize_after_sentence_end(c.text, c.ended), c.expected);
  }
}

TEST(LineFinish, FillerIsTextWithoutLettersOrTheLanguagesOwnHesitations) {
  struct Case {
    std::string text;
    std::string language;
    bool filler;
  };
  const Case cases[] = {
      {"...", "en", true},      {"?!?", "es", true},      {"um", "en", true}, {"um", "es", false},
      {"음... 음", "ko", true}, {"um okay", "en", false}, {"7", "en", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.language);
    EXPECT_EQ(is_filler_text(c.text, c.language), c.filler);
  }
}

TEST(LineFinish, PhantomLinesMatchWholeOrByTheirListedBeginning) {
  const LanguagePair en_ko{.source = "en", .target = "ko"};
  struct Case {
    LanguagePair pair;
    std::string text;
    bool phantom;
  };
  const Case cases[] = {
      {en_ko, "Thank you for watching.", true},
      {en_ko, "Thank you for watching! Thank you for watching.", true},
      {en_ko, "I said thank you for watching the kids.", false},
      {en_ko, "Subtitles by the Amara.org community", true},
      {en_ko, "Translated by Jane Doe", true},
      {en_ko, "The subtitles by the door are wrong", false},
      {{.source = "ko", .target = "en"}, "자막 제공 및 자막 제작", true},
      {{.source = "en", .target = "xx"}, "Thank you for watching.", false},  // no built-in pack
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(phantom_line(c.pair, c.text), c.phantom);
  }
}

TEST(LineFinish, TheHeadOfAContinuingStretchIsDroppedWhenItClosesTheLastLine) {
  auto words = std::vector<asr::TimedWord>{{.text = " store", .start = 0.0f},
                                           {.text = ".", .start = 0.2f},
                                           {.text = " Then", .start = 0.5f},
                                           {.text = " we", .start = 0.7f}};
  EXPECT_EQ(words_end_check(words, "We went to the store", true), (WordsEnd{.found = true, .index = 2}));
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words.front().text, " Then");

  auto other = std::vector<asr::TimedWord>{
      {.text = " Hello", .start = 0.0f}, {.text = ".", .start = 0.2f}, {.text = " Then", .start = 0.5f}};
  EXPECT_EQ(words_end_check(other, "We went to the store", true), WordsEnd{});
  EXPECT_EQ(other.size(), 3u);
  std::vector<asr::TimedWord> none;
  EXPECT_EQ(words_end_check(none, "anything", false), WordsEnd{});
}

}  // namespace
}  // namespace tavro::engine
