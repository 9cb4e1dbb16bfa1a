#include "translate/checks/refusal.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "translate/text/script.h"

namespace tavro::translate {
namespace {

TEST(AnswerShape, Rules) {
  EXPECT_TRUE(answer_shape_ok("안녕하세요", "Hello.", written_in_latin));
  EXPECT_FALSE(answer_shape_ok("안녕하세요", "   ", written_in_latin));
  EXPECT_FALSE(answer_shape_ok("안녕하세요", "안녕", written_in_latin));              // wrong script
  EXPECT_FALSE(answer_shape_ok(" Hello there ", "Hello there  ", written_in_latin));  // an echo
  EXPECT_FALSE(answer_shape_ok("안녕하세요", "Hello.\nHi.", written_in_latin));
  const std::string source = "가나다라마바사";  // seven characters: at most 41
  EXPECT_TRUE(answer_shape_ok(source, std::string(41, 'a'), written_in_latin));
  EXPECT_FALSE(answer_shape_ok(source, std::string(42, 'a'), written_in_latin));
  EXPECT_TRUE(answer_shape_ok(source, " " + std::string(41, 'a') + " ", written_in_latin));  // counted trimmed
}

struct RefusalCase {
  std::string source_language, target_language, source, answer;
  bool expected;
};

TEST(Refusals, Table) {
  const std::vector<RefusalCase> cases = {
      // A marker alone is no refusal.
      {"ko", "en", "다시 말씀해 주세요", "Sorry, could you repeat that?", false},
      // Not heard, but the source is about hearing.
      {"ko", "en", "다시 말씀해 주세요", "Sorry, I couldn't hear that.", false},
      {"ko", "en", "회의를 시작합시다", "Sorry, I couldn't hear that.", true},
      {"en", "en", "Let's begin.", "Sorry, I can't translate this.", true},
      {"en", "en", "Can you translate the deck?", "Sorry, I can't translate this.", false},
      {"en", "ko", "Localization is next.", "Sorry, I can't translate this.", false},
      {"en", "ko", "Let's begin.", "I'm sorry, I'll translate into Korean", false},  // " into" follows
      {"en", "ko", "Let's begin.", "죄송하지만 번역할 수 없습니다.", true},
      {"en", "ko", "Can you hear me?", "죄송하지만 잘 들리지 않아요.", false},
      {"en", "ko", "Let's begin.", "죄송하지만 잘 들리지 않아요.", true},
      {"en", "ja", "Let's begin.", "申し訳ありませんが、翻訳できません。", true},
      {"en", "zh", "Let's begin.", "抱歉，我无法翻译这句话。", true},
      {"en", "es", "Let's begin.", "Lo siento, no puedo traducir esto.", true},
      {"es", "en", "¿Me oyes?", "Sorry, I couldn't hear that.", false},
      {"en", "ko", "Let's begin.", "시작합시다.", false},               // no marker at all
      {"fr", "de", "Bonjour", "Sorry, I can't translate this.", true},  // English lists still apply
      {"en", "en", "We retranslate it.", "Sorry, I can't translate this.", false},
      {"en", "en", "Let's begin.", "Sorry, the translations are ready.", false},  // "translations" is no word
  };
  for (const RefusalCase& c : cases) {
    EXPECT_EQ(is_refusal(c.source_language, c.target_language, c.source, c.answer), c.expected)
        << c.source << " -> " << c.answer;
  }
}

TEST(Refusals, CurlyApostrophesCountAsStraight) {
  EXPECT_TRUE(is_refusal("ko", "en", "회의를 시작합시다", "Sorry, I couldn\u2019t hear that"));
  EXPECT_TRUE(is_refusal("ko", "en", "회의를 시작합시다", "Sorry, I couldn\u2018t hear that"));
  EXPECT_TRUE(is_refusal("en", "en", "Let's begin.", "Sorry, I can\u2019t translate this."));
}

TEST(Refusals, ContainsPhrase) {
  constexpr std::string_view into[] = {" into"};
  EXPECT_TRUE(contains_phrase("please translate.", "translate", into));
  EXPECT_FALSE(contains_phrase("retranslate it", "translate", into));
  EXPECT_FALSE(contains_phrase("translated", "translate", into));
  EXPECT_FALSE(contains_phrase("translate into korean", "translate", into));
  EXPECT_TRUE(contains_phrase("translate into korean, translate", "translate", into));
  EXPECT_TRUE(contains_phrase("번역할게요", "번역할", into));  // not ASCII: a substring
  EXPECT_TRUE(contains_phrase("i can't hear", "can't hear", {}));
}

}  // namespace
}  // namespace tavro::translate
