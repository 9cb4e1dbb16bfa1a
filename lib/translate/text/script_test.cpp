#include "translate/text/script.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

struct Case {
  std::string text;
  bool latin, korean, japanese, chinese;
};

TEST(WrittenInTarget, EachScriptTest) {
  const std::vector<Case> cases = {
      {"", true, true, true, true},
      {"Google Meet", true, true, true, true},  // two words with letters: a name passes
      {"OK, Google Meet", true, false, false, false},
      {"Let's move on now", true, false, false, false},
      {"v2 3.5 100", true, true, true, true},  // no letters
      {"Se\u00F1or M\u00FCller", true, true, true, true},
      {"\u00AA", false, false, false, false},                                // ª counts as foreign
      {"\u1E00", false, false, false, false},                                // Latin Extended Additional
      {"\u041F\u0440\u0438\u0432\u0435\u0442", false, false, false, false},  // Cyrillic
      {"\u0394\u03AD\u03BB\u03C4\u03B1", false, false, false, false},        // Greek
      {"회의는 3시에 시작해요", false, true, false, false},
      {"회의 会議 meeting", false, true, false, false},   // any Hangul passes Korean
      {"\u3131", false, true, false, false},              // compatibility jamo
      {"\u1100", false, true, false, false},              // conjoining jamo
      {"会議の資料", false, false, true, false},          // kana fails Chinese
      {"資料確認", false, false, true, true},             // kanji only
      {"我们讨论", false, false, false, true},            // 们 is simplified only
      {"这是会議资料ですね", false, false, true, false},  // kana passes Japanese whatever the kanji
      {"コーヒー", false, false, true, false},
      {"OK 这个", false, false, false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(written_in_latin(c.text), c.latin) << c.text;
    EXPECT_EQ(written_in_korean(c.text), c.korean) << c.text;
    EXPECT_EQ(written_in_japanese(c.text), c.japanese) << c.text;
    EXPECT_EQ(written_in_chinese(c.text), c.chinese) << c.text;
  }
}

TEST(FewLatinWords, CountsPiecesWithLetters) {
  EXPECT_TRUE(few_latin_words("Kim 42 Lee"));
  EXPECT_FALSE(few_latin_words("Kim Park Lee"));
  EXPECT_TRUE(few_latin_words("a\u00A0b"));     // no-break space separates
  EXPECT_FALSE(few_latin_words("a b \u0394"));  // Greek
  EXPECT_FALSE(few_latin_words("a\u3000b\u3000c"));
}

}  // namespace
}  // namespace tavro::translate
