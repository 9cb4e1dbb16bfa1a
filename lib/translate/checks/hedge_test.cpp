/*
 * Pins the exact hedge and soft-hedge counts for short sentences in each supported language, then
 * checks unsupported codes, the rule for a lost hedge and the word helpers. The sentence tables go
 * through has_hedge, so choosing the language is tested along with the counting. Both numbers are
 * compared exactly, so a new marker that occurs in one of these sentences, even inside another
 * word, changes its expected count.
 */
#include "translate/checks/hedge.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

struct HedgeCase {
  std::string text;
  unsigned hedges, soft;
};

// Uses EXPECT, not ASSERT, so one wrong row does not hide the rows after it; the code and text in
// the message identify the row.
void hedge_expect_counts(std::string_view code, const std::vector<HedgeCase>& cases) {
  for (const HedgeCase& c : cases) {
    const HedgeCount n = has_hedge(code, c.text);
    EXPECT_EQ(n.hedges, c.hedges) << code << ": " << c.text;
    EXPECT_EQ(n.soft_hedges, c.soft) << code << ": " << c.text;
  }
}

// Several rows count one word twice on purpose: "may" is a hedge and a soft hedge, and "In case of
// rain, unless it snows" has two hedges plus the soft "case".
TEST(Hedges, English) {
  hedge_expect_counts("en", {
                                {"We may ship on Friday.", 1, 1},
                                {"May I ask?", 0, 1},  // a capitalised May is no hedge
                                {"If it rains, we stay.", 1, 0},
                                {"As long as it works.", 1, 0},
                                {"I think so.", 0, 1},
                                {"It mightn't work.", 1, 0},
                                {"It mightn\u2019t work.", 1, 0},     // curly apostrophe
                                {"We are not sure, I guess.", 2, 2},  // "not sure", "i guess"; soft "sure", "guess"
                                {"In case of rain, unless it snows", 2, 1},
                                {"We ship on Friday.", 0, 0},
                                {"if if", 1, 0},  // adjacent equal phrases share their space
                                {"", 0, 0},
                            });
}

// "haríamos" supplies the soft count through its ending, and the accented "sí" must not count as
// "si".
TEST(Hedges, Spanish) {
  hedge_expect_counts("es", {
                                {"Tal vez mañana.", 1, 0},
                                {"Podría ser.", 0, 1},
                                {"Si llueve, haríamos otra cosa.", 1, 1},
                                {"No estoy segura, creo que sí.", 1, 1},
                                {"Puede que venga.", 1, 1},  // "puede que" is a hedge, and "puede" a soft one
                                {"Mañana vamos.", 0, 0},
                            });
}

TEST(Hedges, ChineseAndJapanese) {
  hedge_expect_counts("zh",
                      {{"如果下雨", 1, 0}, {"我觉得可以", 0, 1}, {"可能吧，如果他来的话", 3, 0}, {"明天见", 0, 0}});
  hedge_expect_counts("ja", {
                                {"もし雨なら", 2, 0},
                                {"行くでしょう", 0, 1},
                                {"来るかもしれないと思います", 2, 1},  // かも, and the もし inside it
                                {"行きます", 0, 0},
                            });
}

// Near misses sit beside real markers: "오면" is a condition, while "화면", "라면" and a lone "면" are
// not. "있는 한" needs both words, as "한" counts only after a word ending in "는".
TEST(Hedges, Korean) {
  hedge_expect_counts("ko", {
                                {"아마 내일 갈 거예요", 1, 0},
                                {"비가 오면 취소해요", 1, 0},
                                {"화면이 꺼졌어요", 0, 0},  // 화면이 does not end with 면
                                {"이 화면", 0, 0},
                                {"갈 수도 있어요", 1, 0},
                                {"할지도 몰라요", 1, 0},
                                {"라면 먹자", 0, 0},
                                {"좋은 것 같아요", 0, 1},
                                {"면", 0, 0},
                                {"일이 있는 한 계속해요", 1, 0},
                                {"혹시 시간 되세요?", 1, 0},
                                {"제 생각에는 괜찮아요", 0, 1},
                                {"그 지도 봤어요", 0, 0},  // 지도 (a map) at the start of a word
                                {"", 0, 0},
                            });
}

TEST(Hedges, OtherCodesAndTheLostHedgeRule) {
  // "si" is a Spanish hedge, so this also shows that an unknown code does not fall back to another
  // language's list.
  EXPECT_EQ(has_hedge("fr", "peut-être si"), (HedgeCount{0, 0}));
  EXPECT_EQ(has_hedge("", "maybe"), (HedgeCount{0, 0}));
  // A translation keeps the hedge of its source when it has a hedge or a soft hedge.
  const auto lost = [](std::string_view source, std::string_view translation) {
    const HedgeCount s = has_hedge("en", source);
    const HedgeCount t = has_hedge("ko", translation);
    return s.hedges > 0 && t.hedges + t.soft_hedges == 0;
  };
  EXPECT_TRUE(lost("We might be late.", "늦어요."));
  EXPECT_FALSE(lost("We might be late.", "늦을 것 같아요."));
  EXPECT_FALSE(lost("We will be late.", "늦어요."));
}

TEST(Hedges, WordsAndPhrases) {
  EXPECT_EQ(hedge_words("I Can\u2019t, MAYBE!"), (std::vector<std::string>{"i", "can't", "maybe"}));
  const std::vector<std::string> words = {"as", "long", "as", "it", "works", "as", "long", "as"};
  constexpr std::string_view phrases[] = {"as long as", "long"};
  // "as long as" occurs twice and "long" twice inside those same places; phrases are counted
  // separately, giving 2 + 2.
  EXPECT_EQ(phrase_count(words, phrases), 4u);
  EXPECT_EQ(phrase_count({}, phrases), 0u);
}

}  // namespace
}  // namespace tavro::translate
