/*
 * Makes a rough reading from a word's letters alone. Everything but ASCII letters is dropped, a
 * silent e is cut, and a loop then takes the first rule that matches at each position and appends
 * its phonemes. The stress mark is placed along the way, by a flag that lasts for one call.
 */
#include "speech/g2p/en/letter_rules.h"

#include <algorithm>

#include "base/text.h"
#include "speech/g2p/en/vowels.h"

namespace tavro::speech {
namespace {

constexpr std::string_view kVowelLetters = "aeiou";

bool is_vowel_letter(char letter) { return kVowelLetters.find(letter) != std::string_view::npos; }

std::string ascii_letters(std::string_view word) {
  std::string letters;
  for (const char c : word) {
    if (base::is_ascii_letter(static_cast<unsigned char>(c))) letters += c;
  }
  return letters;
}

const LetterRule* rule_at(std::string_view letters) {
  const auto* found = std::ranges::find_if(
      kLetterRules, [letters](const LetterRule& rule) { return letters.starts_with(rule.letters); });
  return found == kLetterRules.end() ? nullptr : found;
}

}  // namespace

std::string letter_rules(std::string_view word) {
  std::string letters = ascii_letters(word);
  // "the" is cut to "th", but "me" is too short and "shoe" has a vowel before its e.
  if (letters.size() >= 3 && letters.back() == 'e' && !is_vowel_letter(letters[letters.size() - 2])) {
    letters.pop_back();
  }

  std::string out;
  bool stressed = false;
  const auto emit = [&](std::string_view piece) {
    // Only the first symbol of a piece is tested, so the mark falls between pieces: in "station",
    // "s" and "t" are already out when "æ" brings it.
    if (!stressed && !piece.empty() && is_english_vowel(base::next_code_point(piece, 0).value)) {
      base::append_utf8(out, kPrimaryStress);
      stressed = true;
    }
    out += piece;
  };
  for (std::size_t at = 0; at < letters.size();) {
    const std::string_view rest = std::string_view(letters).substr(at);
    const LetterRule* rule = rule_at(rest);
    const std::size_t taken = rule ? rule->letters.size() : 1;
    emit(rule ? rule->phonemes : rest.substr(0, 1));
    at += taken;
    // Skips a single repeat and then matches afresh: "zzz" emits z, skips z and emits z.
    if (taken == 1 && at < letters.size() && letters[at] == letters[at - 1] && !is_vowel_letter(letters[at])) ++at;
  }
  return out;
}

}  // namespace tavro::speech
