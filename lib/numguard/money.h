// Money: amounts with a currency sign, word or code, in any of the five languages, and which currencies a
// text mentions at all. The added pass uses them to find money in a currency that the source never mentions.
//
//   added_mentions("It costs 5.", "It costs 5 euros.");    // {Money, "5 euros"} ("numguard/added.h")
//   currency_backed(Currency::Cent, {Currency::Dollar});  // true: a cent of the source's dollars
//
// The money pass itself runs on a text decoded once ("numguard/internal/passes.h"): an amount is a sign, word
// or code next to a number; every currency that a text mentions counts, with repeats, to back a mention.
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

// currency_backed: whether a source that mentions `source_currencies` backs a mention in `mention`: the same
// currency, yen or yuan for the shared sign, or a cent for dollars, euros and pesos (and the other way).
// An empty list backs nothing.
bool currency_backed(Currency mention, const std::vector<Currency>& source_currencies);

}  // namespace tavro::numguard
