/*
 * Runs tables of short texts through the money pass from the bottom up: the amounts found, the
 * currencies merely mentioned, the backing rule, then added_mentions, which combines them. Rows
 * are compared with EXPECT, so one failing row doesn't hide the rest, and each failure prints its
 * text or currency number.
 */
#include "numguard/money.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "numguard/added.h"
#include "numguard/check.h"
#include "numguard/internal/text_forms.h"

namespace tavro::numguard {

// gtest finds this by argument-dependent lookup, so it must stay in the type's own namespace;
// inside the unnamed namespace below it would not be found. The cast is needed because a scoped
// enum has no stream output: Euro prints as 5.
void PrintTo(const MoneyMention& m, std::ostream* os) {
  *os << "{" << static_cast<int>(m.currency) << ", \"" << m.text << "\"}";
}
void PrintTo(const AddedMention& m, std::ostream* os) {
  *os << "{" << static_cast<int>(m.kind) << ", \"" << m.text << "\"}";
}

namespace {

using enum Currency;

struct MoneyMentionCase {
  const char* text;
  std::vector<MoneyMention> mentions;
};

// Compares whole lists, so the order, the repeats and the exact copied text all count.
void money_expect_mentions(const std::vector<MoneyMentionCase>& cases) {
  for (const MoneyMentionCase& c : cases) EXPECT_EQ(currency_mentions(c.text), c.mentions) << c.text;
}

TEST(CurrencyMentions, Signs) {
  money_expect_mentions({
      {"It costs $ 1,200.", {{Dollar, "$ 1,200"}}},
      {"5$", {{Dollar, "5$"}}},
      {"5 €", {{Euro, "5 €"}}},
      {"¥500", {{YenOrYuan, "¥500"}}},
      {"£3.50, please", {{Pound, "£3.50"}}},
      {"＄１２", {{Dollar, "＄１２"}}},
      {"₩", {}},
      {"the $ sign", {}},
  });
}

// One number may serve two mentions: "$1,200 dollars" gives "$1,200" for the sign and "1,200
// dollars" for the word.
TEST(CurrencyMentions, WordsAndCodes) {
  money_expect_mentions({
      {"3 million dollars", {{Dollar, "3 million dollars"}}},
      {"5 millones de dólares", {{Dollar, "5 millones de dólares"}}},
      {"$1,200 dollars", {{Dollar, "$1,200"}, {Dollar, "1,200 dollars"}}},
      {"USD 100", {{Dollar, "USD 100"}}},
      {"USD", {}},
      {"de dólares", {}},
      {"fifty cents", {{Cent, "fifty cents"}}},
      {"dollars", {}},
  });
}

// The mention ends at the currency word, so the ending 이요 is left out of "5만 원". A scale character
// alone, as in "억 원", is no amount.
TEST(CurrencyMentions, KoreanChineseAndJapaneseWords) {
  money_expect_mentions({
      {"오늘 5만 원이요", {{Won, "5만 원"}}},
      {"1억 원", {{Won, "1억 원"}}},
      {"억 원", {}},
      {"3원칙", {}},  // 원칙 is a principle, not won
      {"100元", {{Yuan, "100元"}}},
      {"三百元", {{Yuan, "三百元"}}},
      {"3元素", {}},
      {"500円", {{Yen, "500円"}}},
      {"10ドル", {{Dollar, "10ドル"}}},
      {"5 美元", {{Dollar, "5 美元"}}},
      {"가격은 원", {}},
  });
}

// Results are grouped by kind of mention, not by position: €5 stands last in the text and comes
// first in the list.
TEST(CurrencyMentions, SignsThenWordsThenEastAsianWords) {
  money_expect_mentions({
      {"5유로 or 5 euros or €5", {{Euro, "€5"}, {Euro, "5 euros"}, {Euro, "5유로"}}},
  });
}

TEST(CurrenciesIn, CountsCurrenciesWithoutAmounts) {
  struct Case {
    const char* text;
    std::vector<Currency> currencies;
  };
  const std::vector<Case> cases = {
      {"3 apples and 5 pears", {}},
      {"€", {Euro}},
      {"the euro", {Euro}},
      {"USD", {Dollar}},
      {"¥500", {YenOrYuan, YenOrYuan}},
      {"원화 강세", {Won}},
      {"엔화", {Yen}},
      {"3块", {Yuan}},
      {"块", {}},
      {"美元", {Dollar}},
      {"달러", {Dollar}},
      {"원", {}},  // one-character words count only with an amount
  };
  for (const Case& c : cases) EXPECT_EQ(currencies_in(c.text), c.currencies) << c.text;
}

// Backing doesn't chain: yen and yuan each match the shared sign, yet neither backs the other.
TEST(CurrencyBacked, FollowsTheTable) {
  struct Case {
    Currency mention;
    std::vector<Currency> source;
    bool backed;
  };
  const std::vector<Case> cases = {
      {Dollar, {Dollar}, true}, {Dollar, {Cent}, true},    {Dollar, {Pound}, false},     {Won, {Won}, true},
      {Won, {Yen}, false},      {Yen, {YenOrYuan}, true},  {Yen, {Yuan}, false},         {Yuan, {YenOrYuan}, true},
      {YenOrYuan, {Yen}, true}, {YenOrYuan, {Yuan}, true}, {YenOrYuan, {Dollar}, false}, {Euro, {Cent}, true},
      {Pound, {Pound}, true},   {Pound, {Cent}, false},    {Peso, {Cent}, true},         {Cent, {Euro}, true},
      {Cent, {Peso}, true},     {Cent, {Won}, false},      {Dollar, {}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(currency_backed(c.mention, c.source), c.backed) << static_cast<int>(c.mention);
  }
}

// Only currencies are compared, not amounts, so "50 cents" backs "50 dollars". "3 pm" comes before
// "5 euros" although it stands later in the text, and a repeated "$20" is listed once.
TEST(AddedMentions, TimesFirstThenUnbackedMoney) {
  struct Case {
    const char* source;
    const char* translation;
    std::vector<AddedMention> added;
  };
  using enum AddedKind;
  const std::vector<Case> cases = {
      {"It costs 5.", "It costs 5 euros at 3 pm.", {{TimeOfDay, "3 pm"}, {Money, "5 euros"}}},
      {"Price: ¥500", "500 yen", {}},
      {"50 cents", "50 dollars", {}},
      {"20 dollars", "20 pounds", {{Money, "20 pounds"}}},
      {"20", "$20 or $20", {{Money, "$20"}}},
      {"It is 20.", "20원입니다", {{Money, "20원"}}},
      {"20 won", "20원입니다", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(added_mentions(c.source, c.translation), c.added) << c.source << " / " << c.translation;
  }
}

// Unlike an amount, a bare sign or word is enough here.
TEST(MentionsMoney, NeedsACurrencyNotANumber) {
  EXPECT_FALSE(mentions_money("3 apples and 5 pears"));
  EXPECT_FALSE(mentions_money(""));
  EXPECT_TRUE(mentions_money("€"));
  EXPECT_TRUE(mentions_money("the euro"));
  EXPECT_TRUE(mentions_money("5만 원"));
}

}  // namespace
}  // namespace tavro::numguard
