// Money: amounts with a currency sign, word or code, in any of the five languages, and which currencies a
// text mentions at all. The added pass uses them to find money in a currency that the source never mentions.
//
//   currency_mentions("It costs $ 1,200.");         // {Dollar, "$ 1,200"}
//   currency_mentions("5 millones de dólares");    // {Dollar, "5 millones de dólares"}
//   currency_backed(Currency::Yen, currencies_in("¥500"));  // true: ¥ stands for yen or yuan
//
// Pure functions over constant tables; never fail.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::numguard {

enum class Currency : std::uint8_t {
  Dollar = 0,
  Won = 1,
  Yen = 2,
  Yuan = 3,
  YenOrYuan = 4,  // the signs ¥ and ￥, shared by yen and yuan
  Euro = 5,
  Pound = 6,
  Peso = 7,
  Cent = 8,
};

// MoneyMention: an amount with its currency, the text copied from the given text as written.
struct MoneyMention {
  Currency currency = Currency::Dollar;
  std::string text;

  friend bool operator==(const MoneyMention&, const MoneyMention&) = default;
};

// currency_mentions: the amounts of `text`: those with a sign in character order, then those with a word
// or code (English, Spanish, ISO) in token order, then those with a Korean, Chinese or Japanese word in
// character order. A sign or word without a number next to it is no mention.
std::vector<MoneyMention> currency_mentions(std::string_view text);

// currencies_in: every currency that `text` mentions, with repeats: the mentions' currencies, then those of
// the signs, words and codes that occur without an amount. Empty: the text speaks of no money.
std::vector<Currency> currencies_in(std::string_view text);

// currency_backed: whether a source that mentions `source_currencies` backs a mention in `mention`: the same
// currency, yen or yuan for the shared sign, or a cent for dollars, euros and pesos (and the other way).
// An empty list backs nothing.
bool currency_backed(Currency mention, const std::vector<Currency>& source_currencies);

}  // namespace tavro::numguard
