#include "assist/selection/selection_text.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::app::assist::selection {
namespace {

using Lines = std::vector<std::string_view>;

TEST(SelectionTextPrepare, TrimsAndKeepsTheFirstFourThousandCharacters) {
  EXPECT_EQ(selection_text_prepare("\u3000 hello \n"), "hello");
  EXPECT_EQ(selection_text_prepare(" \t\n "), "");
  // 4,500 two-byte characters: 4,000 characters kept, not 4,000 bytes.
  std::string long_text;
  for (int i = 0; i < 4500; ++i) long_text += "é";
  EXPECT_EQ(selection_text_prepare(long_text).size(), 8000u);
  // The cut lands before a blank: that trailing blank goes too.
  std::string cut(3999, 'a');
  cut += " tail";
  EXPECT_EQ(selection_text_prepare(cut), std::string(3999, 'a'));
}

TEST(SelectionScript, TellsTheScriptOfEachLanguage) {
  struct Case {
    std::string_view code, text;
    bool matches;
  } cases[] = {
      {"ko", "금요일에 봐요", true},     {"ko", "Send the PR 오늘", true}, {"ko", "Friday", false},
      {"en", "Send the PR 오늘", false}, {"en", "Café déjà vu", true},     {"en", "12:30 — 5%", false},
      {"ko", "12:30 — 5%", false},       {"ja", "東京へ行きます", true},   {"ja", "東京", false},
      {"zh", "我们明天见", true},        {"zh", "東京へ行きます", false},  {"es", "mañana", true},
      {"fr", "Привет", false},
  };
  for (const Case& c : cases) EXPECT_EQ(script_matches(c.code, c.text), c.matches) << c.code << " " << c.text;
}

TEST(SelectionSentences, EndOnlyWhereASentenceEnds) {
  EXPECT_EQ(selection_sentences("See example.com now. Then go!"), (Lines{"See example.com now.", "Then go!"}));
  EXPECT_EQ(selection_sentences("Version 1.2 is out.x no end"), (Lines{"Version 1.2 is out.x no end"}));
  EXPECT_EQ(selection_sentences("Really?  Yes.  "), (Lines{"Really?", "Yes."}));
  EXPECT_EQ(selection_sentences("明日行きます。会議は十時です。"), (Lines{"明日行きます。", "会議は十時です。"}));
  EXPECT_EQ(selection_sentences("本当！はい？"), (Lines{"本当！", "はい？"}));
  EXPECT_TRUE(selection_sentences("   ").empty());
}

TEST(SelectionLines, CutAtLineFeedsWithoutCarriageReturns) {
  EXPECT_EQ(selection_lines("one\r\n\ntwo"), (Lines{"one", "", "two"}));
  EXPECT_EQ(selection_lines("one\n"), (Lines{"one"}));
  EXPECT_EQ(selection_lines("a\rb"), (Lines{"a\rb"}));
}

TEST(SelectionJoin, JoinsWithoutBlanksIntoJapaneseAndChinese) {
  const std::vector<std::vector<std::string>> lines = {{"A.", "B."}, {}, {"C."}};
  EXPECT_EQ(selection_join(lines, "en"), "A. B.\n\nC.");
  EXPECT_EQ(selection_join(lines, "ja"), "A.B.\n\nC.");
  EXPECT_EQ(selection_join(lines, "zh"), "A.B.\n\nC.");
  EXPECT_EQ(selection_join({{}, {"x"}}, "ko"), "x");
}

TEST(SelectionPreview, AnswersTheFixedTextsInTheRightLanguage) {
  EXPECT_EQ(selection_preview_result(false, "오늘 보내요").language, "en");
  EXPECT_EQ(selection_preview_result(false, "Send it today").language, "ko");
  EXPECT_EQ(selection_preview_result(false, "x").text, "(preview) 금요일까지 출시 계획을 공유할게요.");
  const SelectionResult polish = selection_preview_result(true, "오늘 보내요");
  EXPECT_EQ(polish.text, "(preview) Could we move the call to Friday?");
  EXPECT_EQ(polish.language, "ko");
  EXPECT_EQ(selection_preview_result(true, "今日").language, "en");
  EXPECT_EQ(selection_result_payload({.text = "t", .check = {"numbers"}, .language = "ko"}).dump(),
            R"({"check":["numbers"],"language":"ko","text":"t"})");
}

}  // namespace
}  // namespace tavro::app::assist::selection
