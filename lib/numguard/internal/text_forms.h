// The guard's passes on a plain text, for the tests: the program runs them on a text decoded once
// (`internal::GuardText`, `internal::EnglishTokens`), through the added pass and the readers.
//
//   added_times_of_day("see you at 3", "see you at 3 p.m.");   // {"3 p.m"}
//   currency_mentions("It costs $ 1,200.");                   // {Dollar, "$ 1,200"}
//   english_word_numbers("It took two and a half hours.");    // {"two", 2.5, Hour, alternatives {150}}
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "numguard/internal/chars.h"
#include "numguard/internal/guard_text.h"
#include "numguard/internal/passes.h"
#include "numguard/lang/en_internal.h"
#include "numguard/lang/es_internal.h"
#include "numguard/money.h"
#include "numguard/time_of_day.h"
#include "numguard/tokens.h"

namespace tavro::numguard {

// time_of_day_mentions: the mentions of `text`: those read on tokens in token order, then those read on
// characters in character order.
inline std::vector<TimeOfDayMention> time_of_day_mentions(std::string_view text) {
  const internal::ValidUtf8 valid(text);
  return internal::time_of_day_mentions(internal::GuardText(valid.view()));
}

// source_day_halves: the halves of the day that `source` mentions, by its time-of-day mentions, its day-part
// and meal words and its 24-hour clock times.
inline DayHalves source_day_halves(std::string_view source) {
  return internal::source_day_halves(internal::GuardText(source));
}

// added_times_of_day: the texts of the time-of-day mentions of `translation` that `source` does not back
// (a morning mention needs a morning in the source, an afternoon one an afternoon, an Either one either),
// in order, without repeats.
inline std::vector<std::string> added_times_of_day(std::string_view source, std::string_view translation) {
  const internal::ValidUtf8 valid_translation(translation);
  std::vector<TimeOfDayMention> mentions =
      internal::time_of_day_mentions(internal::GuardText(valid_translation.view()));
  if (mentions.empty()) return {};
  return internal::unbacked_times(std::move(mentions), internal::source_day_halves(internal::GuardText(source)));
}

// currency_mentions: the money mentions of `text`: those of the sign pass in character order, then those of
// the word pass in token order, then those of the East Asian word pass in character order.
inline std::vector<MoneyMention> currency_mentions(std::string_view text) {
  const internal::ValidUtf8 valid(text);
  return internal::currency_mentions(internal::GuardText(valid.view()));
}

// currencies_in: the currencies `text` mentions, with repeats: those of its money mentions, then bare
// signs, words and codes.
inline std::vector<Currency> currencies_in(std::string_view text) {
  return internal::currencies_in(internal::GuardText(text));
}

// mentions_money: whether `text` mentions any currency at all (a sign, a currency word or code, or an
// amount with one).
inline bool mentions_money(std::string_view text) {
  const internal::ValidUtf8 valid(text);
  return !internal::currencies_in(internal::GuardText(valid.view())).empty();
}

// guard_tokens: the tokens of `text` in text order. A token is a maximal run of letters (ASCII letters and
// Alphabetic characters), digits (ASCII digits and numeric characters), apostrophes ("'" and "’"), "." and
// ":", with the apostrophes, periods and colons at both of its ends trimmed off; runs left empty are dropped.
// Offsets fall on character boundaries. Never fails.
inline std::vector<GuardToken> guard_tokens(std::string_view text) {
  const internal::GuardText guard(text);
  std::vector<GuardToken> out;
  out.reserve(guard.tokens.size());
  for (const internal::GuardTextToken& t : guard.tokens) {
    out.push_back(GuardToken{std::string(t.text), guard.chars.offset(t.first), guard.chars.offset(t.last)});
  }
  return out;
}

// english_tokens: the tokens of `text` as written: runs of ASCII letters, and every other character that
// is not white space as a token of its own ("Hello, world 42" gives Hello / , / world / 4 / 2).
inline std::vector<std::string> english_tokens(std::string_view text) {
  const internal::ValidUtf8 valid(text);
  const internal::Chars chars(valid.view());
  const internal::EnglishTokens tokens(chars, false);
  return std::vector<std::string>(tokens.written().begin(), tokens.written().end());
}

// english_word_numbers: the numbers that `text` writes in English words, in token order. An item's text is
// the number's first word as written (an idiom such as "an hour and a half" is written out whole). Never
// produces codes; years, compounds, decimals with "point", ordinals ending a compound (twenty-first; a
// compound ending in "second" also counts as its tens, twenty seconds) and halves are read. A scale word
// larger than the number before it multiplies all of it (one thousand two hundred million).
inline std::vector<NumberItem> english_word_numbers(std::string_view text) {
  const internal::ValidUtf8 valid(text);
  const internal::Chars chars(valid.view());
  return internal::english_word_numbers(internal::EnglishTokens(chars, true));
}

// spanish_tokens: the tokens of `text` lower-cased (full Unicode mapping), in text order: runs of letters
// (ASCII letters and Alphabetic characters from U+00AA), and numbers: digits with the "." and "," that a
// digit follows, and one group of three digits after a space when the number so far has at most three
// digits (1 234 gives "1234"; the space is left out). Every other character separates tokens.
//   spanish_tokens("Son 1.500 euros, ¿vale?");  // {"son", "1.500", "euros", "vale"}
//   spanish_tokens("1 234 567");                 // {"1234", "567"}: one space group per number
inline std::vector<std::string> spanish_tokens(std::string_view text) {
  std::vector<std::string> out;
  for (internal::SpanishToken& t : internal::spanish_token_list(text)) out.push_back(std::move(t.text));
  return out;
}

}  // namespace tavro::numguard
