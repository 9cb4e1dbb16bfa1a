/*
 * Runs the owner tests on short lines paired with the answer they must give. The Korean, English
 * and plain name tests share one table runner, which works because all three have the type
 * OwnerNamed. The position test is also called directly with byte offsets, and the speaker tests
 * loop over accepted and rejected lines.
 */
#include "translate/text/owners.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

struct NamedCase {
  std::string text, name;
  bool expected;
};

// EXPECT_EQ does not stop the test, so one run reports every failing row with its text and name.
void expect_named(OwnerNamed test, const std::vector<NamedCase>& cases) {
  for (const NamedCase& c : cases) EXPECT_EQ(test(c.text, c.name), c.expected) << c.text << " / " << c.name;
}

// The rows cover an honorific with a space before it ("민수 씨가") and without ("민수님께서"), and a name
// that needs trimming.
TEST(Owners, KoreanNamed) {
  expect_named(owner_named_ko,
               {
                   {"민수 씨가 보낼게요", "민수", true},
                   {"민수에게 물어볼게요", "민수", false},
                   {"김민수가 할게요", "민수", false},  // the end of a longer name
                   {"민수", "민수", true},
                   {"민수님께서 하신대요", " 민수 ", true},
                   {"민수랑 지수가 할 거예요", "민수", false},
                   {"민수하고 같이 해요", "민수", false},
                   {"민수, 부탁해요", "민수", true},
                   {"민수에게 말했고 민수가 할 거예요", "민수", true},  // the second occurrence is the doer
                   {"민수는요", "민수", true},
                   {"민수씨를 불러요", "민수", false},
                   {"민수네 팀", "민수", false},  // more letters follow
                   {"아무나 해요", "", false},
               });
}

// In "Let's have Tom do it" the word before the name is "have", a listed verb; in "So Tom handles
// it" it is "so", which is not listed, so Tom is the doer.
TEST(Owners, EnglishNamed) {
  expect_named(owner_named_en, {
                                   {"Tom will send the deck", "Tom", true},
                                   {"I'll ask Tom to send it", "Tom", false},
                                   {"Thanks Tom, I'll send it", "tom", false},
                                   {"Ask Tom. Tom will do it", "Tom", true},  // the second occurrence opens a clause
                                   {"Tomas will do it", "Tom", false},
                                   {"OK - Tom handles it", "Tom", true},
                                   {"So Tom handles it", "Tom", true},
                                   {"Let\u2019s have Tom do it", "Tom", false},
                                   {"\"Tom\" does it", "Tom", true},  // a quotation mark: no last word
                                   {"email O\u2019Brien about it", "O'Brien", false},
                                   {"O\u2019Brien takes it", "o'brien", true},
                                   {"Anyone", " ", false},
                               });
}

// "marta" finds "Marta" because both sides are lower-cased; a name of spaces is empty once
// trimmed.
TEST(Owners, PlainNamed) {
  expect_named(owner_named_plain, {
                                      {"田中さんがやります", "田中", true},
                                      {"Marta lo hará", "marta", true},
                                      {"lo hará Luis", "Marta", false},
                                      {"anything", "  ", false},
                                  });
}

TEST(Owners, NamedPositions) {
  // "tom" stands at bytes 4 and 14: the first follows "ask", the second "then".
  const std::string t = "ask tom, then tom";
  const std::vector<std::size_t> after_verb = {4};
  const std::vector<std::size_t> after_word = {14};
  EXPECT_FALSE(owner_named_positions(t, after_verb));
  EXPECT_TRUE(owner_named_positions(t, after_word));
  EXPECT_FALSE(owner_named_positions(t, {}));
}

TEST(Owners, Speaker) {
  for (std::string_view text : {"I'll do it", "Sure, no problem", "Let me check", "I\u2019m on it", "OKAY then",
                                "Absolutely.", "That's my job"}) {
    EXPECT_TRUE(owner_is_speaker_en(text)) << text;
  }
  // "Mine" is not a listed word, and "sure" counts only as the first word, which here is "it's".
  for (std::string_view text : {"Tom will do it", "", "Mine is done", "It's sure to work"}) {
    EXPECT_FALSE(owner_is_speaker_en(text)) << text;
  }
  for (std::string_view text : {"제가 할게요", "네, 알겠습니다", "  물론이죠", "보낼게요", "확인하겠습니다"}) {
    EXPECT_TRUE(owner_is_speaker_ko(text)) << text;
  }
  // The 예 in "거예요" does not count, because it does not open the text.
  for (std::string_view text : {"민수가 할 거예요", "", "아니요"}) EXPECT_FALSE(owner_is_speaker_ko(text)) << text;
}

TEST(Owners, StraightenApostrophes) {
  EXPECT_EQ(straighten_apostrophes("\u2018it\u2019s\u2019"), "'it's'");
  EXPECT_EQ(straighten_apostrophes("\u201Cquoted\u201D"), "\u201Cquoted\u201D");
}

}  // namespace
}  // namespace tavro::translate
