/*
 * Checks which terms of a context reach the recognizers, in which order, and when a load answers
 * at all. Entries are built by term() and name(), which differ only in the name mark, and the
 * expected lists spell out the full order.
 */
#include "engine/listen/session_terms.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

translate::GlossaryEntry term(std::string source, std::string target = "") {
  return translate::term_new(source, target);
}

translate::GlossaryEntry name(std::string source, std::string target = "") {
  translate::GlossaryEntry entry = term(std::move(source), std::move(target));
  entry.name = translate::NameFlags{.first = true};
  return entry;
}

TEST(SessionGlossaryWords, NamesFirstGroupByGroupSourceThenTarget) {
  ContextTexts texts;
  texts.glossary_text = "agenda | 안건\nMinsu (민수)";
  // The material lists a plain term before a name; the result turns them round, as names go first
  // within each group.
  texts.material = {term("budget", "예산"), name("Jiho", "지호")};
  texts.slide_terms = {term("roadmap"), name("Seoul", "서울")};
  EXPECT_THAT(session_glossary_words(texts),
              ElementsAre("Minsu", "민수", "agenda", "안건", "Jiho", "지호", "budget", "예산", "Seoul", "서울"))
      << "a screen term without a name mark is never listened for";
}

TEST(SessionGlossaryWords, TextsAreTrimmedKeptOnceAndNeedALetter) {
  ContextTexts texts;
  // The second agenda line adds only its target, since its source is already in the list.
  texts.glossary_text = "agenda | 안건\nagenda | 의제\n|||broken\n";
  // U+3000 is white space and is trimmed; "2024" and the punctuation hold no letter; "kotlin"
  // differs from "Kotlin" by case and stays. "\xC3" is a lead byte with nothing after it, so it
  // gives no valid code point, while its target is kept.
  texts.material = {term("  Kotlin\u3000", "2024"), term("-----", "?!"), term("Kotlin", "kotlin"), term("Ⅻ"),
                    term("\xC3", "é")};
  translate::GlossaryEntry sentence_start = term("Then", "그때");
  sentence_start.exact_case = true;
  texts.material.push_back(sentence_start);
  EXPECT_THAT(session_glossary_words(texts), ElementsAre("agenda", "안건", "의제", "Kotlin", "kotlin", "Ⅻ", "é"));
}

TEST(SessionGlossaryWords, OnlyTheFirstFortyInGroupOrder) {
  ContextTexts texts;
  for (int i = 0; i < 25; ++i) texts.material.push_back(term("term" + std::to_string(i)));
  for (int i = 0; i < 25; ++i) texts.material.push_back(name("Name" + std::to_string(i)));
  const std::vector<std::string> words = session_glossary_words(texts);
  ASSERT_EQ(words.size(), kSessionTermsKept);
  EXPECT_EQ(words.front(), "Name0");
  EXPECT_EQ(words[24], "Name24");
  // 25 names leave 40 - 25 = 15 places, taken by term0 to term14, although the plain terms were
  // added first.
  EXPECT_EQ(words.back(), "term14");
}

TEST(SessionGlossaryLoad, OnlyAfterAChange) {
  ContextStore store(ContextTexts{.glossary_text = "Tavro (타브로)"});
  const auto first = session_glossary_load(store);
  ASSERT_TRUE(first);
  EXPECT_THAT(*first, ElementsAre("Tavro", "타브로"));
  EXPECT_FALSE(session_glossary_load(store)) << "nothing changed";
  // Any change makes the next load answer, even when the list comes out the same: "roadmap" has no
  // name mark and is not taken.
  store.set_slide_terms({term("roadmap")});
  const auto after = session_glossary_load(store);
  ASSERT_TRUE(after);
  EXPECT_THAT(*after, ElementsAre("Tavro", "타브로"));
  ContextStore empty;
  const auto start = session_glossary_load(empty);
  ASSERT_TRUE(start) << "the first load answers a list, an empty one too";
  EXPECT_THAT(*start, IsEmpty());
  EXPECT_FALSE(session_glossary_load(empty));
  empty.set_glossary_text("");
  const auto cleared = session_glossary_load(empty);
  ASSERT_TRUE(cleared);
  EXPECT_THAT(*cleared, IsEmpty());
}

}  // namespace
}  // namespace tavro::engine
