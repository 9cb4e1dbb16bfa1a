#include "translate/checks/remark.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "translate/text/words.h"

namespace tavro::translate {
namespace {

struct RemarkCase {
  std::string source, translation, expected;
};

TEST(Remarks, Strip) {
  const std::vector<RemarkCase> cases = {
      {"Let's postpone the meeting", "회의를 연기합시다 — (more natural and polite tone)", "회의를 연기합시다"},
      {"Let's postpone the meeting", "회의를 연기합시다 - this translation keeps the tone", "회의를 연기합시다"},
      {"Let's postpone the meeting", "회의를 연기합시다\nNote: the sentence is incomplete.", "회의를 연기합시다"},
      {"Sounds good", "좋아요 (or \"sounds good\")", "좋아요"},
      {"A or B, which one?", "A (or B)", "A (or B)"},  // "or" is one of the source's words
      {"Hello", "안녕하세요 (…)", "안녕하세요"},
      {"Hello", "안녕하세요 ()", "안녕하세요 ()"},  // empty: no words, not in the ellipsis rule
      {"Hello", "안녕하세요 (- ~ ...)", "안녕하세요"},
      {"Let's go on", "계속하죠 (계속, 생략)", "계속하죠"},
      {"생략하고 넘어가죠", "Let's skip it (계속, 생략)", "Let's skip it (계속, 생략)"},  // the source says 생략
      {"Let's go on", "Let's go on (this part is continued later)", "Let's go on (this part is continued later)"},
      {"Let's go on", "Let's go on (continued)", "Let's go on"},
      {"It is continued", "계속돼요 (continued)", "계속돼요 (continued)"},           // the source has "continued"
      {"Hi", "(natural tone, polite register)", "(natural tone, polite register)"},  // nothing would be left
      {"Hi", "안녕（または「やあ」）", "안녕"},   // full-width parentheses, a non-ASCII alternative
      {"Hi", "안녕 (또는 다른 말", "안녕"},       // an unclosed group runs to the end
      {"Hi", "안녕 (또는)", "안녕 (또는)"},       // the marker alone is no alternative
      {"It is 3 - 2", "3 - 2예요", "3 - 2예요"},  // no remark after the dash
      {"The tone is formal", "어조가 격식 있어요 - tone and formal style",
       "어조가 격식 있어요 - tone and formal style"},
      {"", "", ""},
  };
  for (const RemarkCase& c : cases) EXPECT_EQ(strip_remarks(c.source, c.translation), c.expected) << c.translation;
}

TEST(Remarks, MetaRemark) {
  const std::vector<std::string> none;
  EXPECT_TRUE(is_meta_remark("tone and style", lower_words("Let's go")));
  EXPECT_FALSE(is_meta_remark("tone and style", lower_words("The tone matters")));  // one style word left
  EXPECT_FALSE(is_meta_remark("polite tone", none));                                // two plain words
  EXPECT_TRUE(is_meta_remark("this is the translation", lower_words("Let's go")));
  EXPECT_FALSE(is_meta_remark("this is the translation", lower_words("The translation is late")));
  EXPECT_TRUE(is_meta_remark("this is the translation", none));
  EXPECT_FALSE(is_meta_remark("번역 결과 문장 translation", none));  // mostly not English
}

}  // namespace
}  // namespace tavro::translate
