/*
 * Runs tables of sentences through the negation counters, the pair refinement and the yes-or-no
 * checks, and compares each result with the one written in its row. The counter tests go one
 * language at a time through a shared helper that takes the counter as an argument. The pair test
 * calls both argument orders, and the last tests expect a plain true or false. The tests share no
 * state, so a row can be added or removed without touching the others.
 */
#include "translate/text/negation/negation.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "translate/checks/negation_change.h"

namespace tavro::translate {
namespace {

// Both counts are spelled out in each row, because a negation that slips from explicit to implied
// leaves the sum unchanged.
struct CountCase {
  std::string text;
  unsigned explicit_, implied;
};

// EXPECT rather than ASSERT lets the remaining rows run after a failure, and the streamed text
// tells which row it was.
void negation_expect_counts(NegationCounter count, const std::vector<CountCase>& cases) {
  for (const auto& c : cases) {
    const NegationCount n = count(c.text);
    EXPECT_EQ(n.explicit_, c.explicit_) << c.text;
    EXPECT_EQ(n.implied, c.implied) << c.text;
  }
}

TEST(NegationCount, English) {
  negation_expect_counts(negation_count_en, {
                                                {"We are not shipping on Friday.", 1, 0},
                                                {"It works, doesn't it?", 0, 1},  // a tag question only asks
                                                {"I don't know, do you?", 1, 0},
                                                {"Unless you call.", 0, 1},
                                                {"I can\u2019t", 1, 0},  // curly apostrophe
                                                {"Nothing, nowhere, without", 3, 0},
                                                {"No one came, nobody called, and none of it mattered.", 3, 0},
                                                {"It's fine, isn't it ?", 0, 1},
                                                {"We can't, can we?", 1, 0},  // "can" is no n't word: no tag
                                                {"", 0, 0},
                                                {"Notable knowledge", 0, 0},
                                                {"\u0130 DON\u2019T KNOW", 1, 0},  // lower-casing İ adds a character
                                            });
}

TEST(NegationCount, Korean) {
  // Several rows differ from a neighbour in one point. 할 거 아니야 is a question because 할 ends in ㄹ,
  // while 그 has no final consonant and 그 거 아니야 stays a negation. 커피가 아니면 counts through the
  // particle 가, which 커피 아니면 lacks. 안녕하세요 gives 0 because 녕 is not among the syllables accepted
  // after 안.
  negation_expect_counts(negation_count_ko,
                         {
                             {"안 해요", 1, 0},
                             {"안녕하세요", 0, 0},
                             {"안해요 안돼", 2, 0},
                             {"못 가요", 1, 0},
                             {"변함없이 좋아요", 0, 1},
                             {"끝없이 이어진다", 0, 1},
                             {"변함이 없다", 0, 1},
                             {"문제는 없어요", 0, 1},
                             {"쉴 새 없이", 0, 1},
                             {"쉴 새 없이 일해요", 0, 1},
                             {"이것밖에 없어요", 0, 0},  // "only this": the only-flag takes the negation
                             {"그밖에 없어요", 1, 0},    // 그밖에 means besides
                             {"아니, 괜찮아요", 0, 0},   // the opening 아니
                             {"아니", 1, 0},
                             {"하지 마세요", 1, 0},
                             {"마세요", 1, 0},
                             {"가지 말자", 1, 0},
                             {"말자", 0, 0},  // a prohibition needs -지 before it, except 마세요
                             {"시간이 부족해요", 0, 1},
                             {"할 거 아니야?", 0, 0},  // a question, not a negation
                             {"그 거 아니야?", 1, 0},
                             {"커피가 아니면 차", 1, 0},  // unless it is coffee
                             {"커피 아니면 차", 0, 0},    // coffee or tea
                             {"잘 모르겠어요", 1, 0},
                             {"흡연 금지", 1, 0},
                             {"변함없지않아요", 1, 0},  // a doubled negation is explicit
                             {"", 0, 0},
                         });
}

// The only-flag of X밖에 ends with its clause, so that a negation dropped from a later clause is seen.
TEST(NegationCount, KoreanOnlyEndsWithItsClause) {
  // In the first row 밖에 sets the flag, the full stop after 있어요 clears it, and 안 then counts as 1.
  // Without the full stop the flag lasts until 안, which uses it up and counts as 0. The last row
  // shows that the full-width 。 closes a clause as the ASCII one does.
  negation_expect_counts(negation_count_ko,
                         {
                             {"사무실밖에 있어요. 오늘은 안 가요.", 1, 0},
                             {"사무실밖에 있어요 오늘은 안 가요", 0, 0},  // no clause end: "only" still takes it
                             {"회의실밖에 비가 와요, 그래서 안 가요", 1, 0},
                             {"사무실밖에 있는데 회의에는 안 와요", 1, 0},  // the connective -는데 ends the clause
                             {"돈이 이것밖에 남지 않았어요", 0, 0},         // same clause: still "only"
                             {"이것밖에 먹고 싶지 않아요", 0, 0},           // -고 before 싶 ends no clause
                             {"이것밖에 있어요。 그런데 안 가요", 1, 0},
                         });
}

TEST(NegationCount, Chinese) {
  // 还未完成 is explicit, and the same words with 的工作 after them are implied, so that pair pins down
  // the attributive rule. 不好意思, 非常好 and 未来很好 hold a negative character inside a longer expression
  // and must give nothing.
  negation_expect_counts(negation_count_zh, {
                                                {"我不去", 1, 0},
                                                {"是不是", 0, 1},
                                                {"你有没有时间", 0, 1},
                                                {"不好意思", 0, 0},
                                                {"非常好", 0, 0},
                                                {"不是吗", 0, 1},
                                                {"我没去，他也不想去", 2, 0},
                                                {"未来很好", 0, 0},
                                                {"还未完成的工作", 0, 1},  // 未 … 的: attributive
                                                {"还未完成", 1, 0},
                                                {"别走", 1, 0},
                                                {"a不a", 1, 0},  // the question form needs non-ASCII neighbours
                                                {"不", 1, 0},
                                            });
}

TEST(NegationCount, Spanish) {
  // The set phrases must go before words are counted: in "de nada, no obstante" both "nada" and
  // "no" would otherwise count, giving 2 instead of 0. "no dejes de venir" is implied because
  // "dejes" begins with "dej" and "de" follows it. The upper-case row needs lower-casing to come
  // before the search for "¿no?".
  negation_expect_counts(negation_count_es, {
                                                {"no quiero", 1, 0},
                                                {"no dejes de venir", 0, 1},
                                                {"sin embargo, sí", 0, 0},
                                                {"está bien, ¿no?", 0, 1},
                                                {"ESTÁ BIEN, ¿NO?", 0, 1},
                                                {"sin azúcar", 0, 1},
                                                {"nunca jamás", 2, 0},
                                                {"de nada, no obstante", 0, 0},
                                                {"es bueno, no?", 0, 1},
                                                {"No lo sé, ni idea", 2, 0},
                                            });
}

TEST(NegationCount, Japanese) {
  // 行かないと、だめです has two stems, ない and だめ, which form one pair: 2 - 2 * 1 = 0 explicit and 1
  // implied. With 。 in place of 、 the sentence ends before だめ, no pair forms and both stay
  // explicit. 行かなければならない gives 0 and not an implied 1, since the whole phrase is masked before
  // stems are sought.
  negation_expect_counts(negation_count_ja,
                         {
                             {"分からない", 1, 0},
                             {"すみません", 0, 0},
                             {"行かなければならない", 0, 0},
                             {"そうじゃないですか", 0, 1},
                             {"行かないと、だめです", 0, 1},  // a double negation of obligation
                             {"来ないと思う", 1, 0},          // quoted
                             {"行かないかもしれない", 1, 0},  // may not: the first ない stays
                             {"少ない", 0, 0},
                             {"ダメです", 1, 0},
                             {"行きません。食べません。", 2, 0},
                             {"食べなければ、いけません", 0, 1},
                             {"行かないと。だめです", 2, 0},  // the sentence ends before the second negation
                             {"", 0, 0},
                         });
}

TEST(NegationPair, EnglishAndKorean) {
  struct Case {
    std::string english, korean;
    NegationCount e, k;
  };
  // The expected values are the counts after refinement, each as {explicit, implied}. "Without a
  // doubt, no." starts at 2 explicit in English and {1, 1} in Korean; the matched phrase takes one
  // English negative and the Korean implied one, leaving {1, 0} on both sides. The last row has
  // nothing to refine, so a lost negation still shows as 1 against 0.
  const std::vector<Case> cases = {
      {"It stays the same.", "변함없어요.", {0, 0}, {0, 0}},
      {"It didn't change.", "변함없어요.", {1, 0}, {1, 0}},
      {"No objection.", "이의 없습니다.", {0, 0}, {0, 0}},
      {"I don't object.", "반대하지 않습니다.", {0, 0}, {0, 0}},
      {"No, I'm fine.", "아니, 괜찮아요.", {0, 0}, {0, 0}},
      {"Call me instead of writing.", "쓰지 말고 전화해.", {0, 0}, {0, 0}},
      {"We can't start until he comes.", "그가 와야 시작할 수 있어요.", {0, 1}, {0, 0}},
      {"We can't start until he comes.", "그가 와야 해요.", {1, 0}, {0, 0}},  // 와야 해요 is "must"
      {"It works without a break.", "끊임없이 작동해요.", {0, 0}, {0, 0}},
      {"Without a doubt, no.", "틀림없이 아니에요.", {1, 0}, {1, 0}},
      {"We are not shipping.", "출시해요.", {1, 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    const auto [e, k] = negation_pair_en_ko(c.english, c.korean);
    EXPECT_EQ(e, c.e) << c.english << " / " << c.korean << ": english " << e.explicit_ << "," << e.implied;
    EXPECT_EQ(k, c.k) << c.english << " / " << c.korean << ": korean " << k.explicit_ << "," << k.implied;
    // The reversed call must give the same counts with the Korean one first, so the result doesn't
    // depend on the direction of translation.
    const auto [k2, e2] = negation_pair_ko_en(c.korean, c.english);
    EXPECT_EQ(k2, k);
    EXPECT_EQ(e2, e);
  }
}

TEST(BareNo, AnswersNoWhereTheSourceSaysYes) {
  struct Case {
    std::string source_code, target_code, source, translation;
    bool reversed;
  };
  // The reversed rows pair a source that opens with a yes with a translation that opens with a
  // bare no. A source that goes on to a negation of its own, as in 对，我不去, is expected to pass.
  // Case, quotation marks and "Nope" make no difference, while the rows with Korean as source or
  // target expect false.
  const std::vector<Case> cases = {
      {"zh", "en", "对，但是我们要改", "No, but we need to change it", true},
      {"zh", "en", "对", "No.", true},
      {"zh", "en", "对，我不去", "No, I won't go", false},
      {"zh", "en", "对，我们去", "Nope, we go", true},
      {"zh", "en", "对不起", "No.", false},  // 对 begins a longer word
      {"zh", "en", "嗯，我不去", "No.", false},
      {"zh", "en", "嗯，好", "No.", false},     // 嗯 alone never decides
      {"zh", "en", "对", "No problem", false},  // no answer
      {"zh", "en", "对", "\"NO!\"", true},
      {"ja", "en", "はい、でも高いです", "No, but it's expensive", true},
      {"ja", "en", "はい、行きません", "No, I won't go", false},
      {"ko", "en", "네", "No.", false},
      {"zh", "ko", "对", "No.", false},
      {"zh", "en", "我们走", "No.", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bare_no_check(c.source_code, c.target_code, c.source, c.translation), c.reversed)
        << c.source << " / " << c.translation;
  }
}

TEST(NegationChanged, LostAddedAndKept) {
  struct Case {
    std::string source_code, target_code, source, translation;
    bool changed;
  };
  const std::vector<Case> cases = {
      {"en", "ko", "We are not shipping on Friday.", "금요일에 출시해요.", true},
      {"en", "ko", "We are not shipping on Friday.", "금요일에는 출시하지 않아요.", false},
      {"en", "ko", "We are not shipping on Friday.", "We are not shipping on Friday.", false},
      {"ko", "en", "변함없어요.", "It stays the same.", false},
      {"ko", "en", "변함없어요.", "It didn't change.", false},
      {"en", "ja", "I can go.", "行けません。", true},  // added
      {"es", "en", "sin azúcar", "no sugar", false},    // the source implies it
      {"ja", "en", "行かないと、だめです", "I have to go", false},
      {"zh", "en", "对", "No.", true},   // added
      {"zh", "en", "对", "Nah.", true},  // no counts: the bare answer decides
      {"xx", "en", "whatever", "Fine.", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(negation_changed(c.source_code, c.target_code, c.source, c.translation), c.changed)
        << c.source << " / " << c.translation;
  }
  // The lookup is compared by function address, so it must return these very functions, and a null
  // pointer for "fr". Callers have to test for null before they call the result.
  EXPECT_EQ(negation_counter("ko"), negation_count_ko);
  EXPECT_EQ(negation_counter("ja"), negation_count_ja);
  EXPECT_EQ(negation_counter("fr"), nullptr);
}

TEST(MentionsNegation, AnyLanguage) {
  // No language code is passed, so the text alone must be enough. "Unless" and "sin azúcar" give
  // only an implied count in their own counters, which shows that an implied negation is enough
  // here.
  for (const char* t : {"I can't", "안 해요", "行かない", "我不去", "sin azúcar", "Unless"}) {
    EXPECT_TRUE(mentions_negation(t)) << t;
  }
  // 行きます and 我去 are the positive partners of 行かない and 我不去 above, so the shared verb alone must not
  // trigger a match.
  for (const char* t : {"", "hello", "좋아요", "行きます", "我去", "vamos"}) EXPECT_FALSE(mentions_negation(t)) << t;
}

}  // namespace
}  // namespace tavro::translate
