/*
 * Derives forms of a word by cutting endings off it, and judges its shape from its characters. The
 * English rules each test the word as given, so several can apply at once; the Korean endings run
 * over the word and then once more over each stem found. Both collect into vectors searched for
 * duplicates before each addition, which keeps the order of the rules in the result.
 */
#include "translate/text/word_forms.h"

#include <algorithm>
#include <array>

#include "base/text.h"
#include "base/unicode.h"
#include "translate/internal/chars.h"

namespace tavro::translate {
namespace {

bool contains(const std::vector<std::string>& list, std::string_view s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// The stem without its last character when it ends in a doubled consonant ("stopp" -> "stop").
std::string undouble(std::string_view stem) {
  const std::vector<internal::Char> cs = internal::chars(stem);
  // An empty result means there was nothing to undo; word_variants passes it to its length test,
  // which drops it.
  if (cs.size() < 2) return {};
  const char32_t last = cs.back().cp;
  if (last != cs[cs.size() - 2].cp) return {};
  // Doubled vowels belong to the word: "agree" from "agreeing" must not become "agre".
  if (last == 'a' || last == 'e' || last == 'i' || last == 'o' || last == 'u') return {};
  return std::string(stem.substr(0, cs.back().at));
}

// Tried in this order; the order decides which stems come first.
constexpr auto kKoreanEndings = std::to_array<std::string_view>({
    "이었어", "이었다", "에서는", "에게는", "한테는", "께서는", "이라고", "이에요", "입니다", "에서",
    "에게",   "한테",   "께서",   "까지",   "부터",   "처럼",   "보다",   "으로",   "이랑",   "이나",
    "이고",   "예요",   "이다",   "이야",   "이네",   "인데",   "였어",   "였다",   "님",     "씨",
    "이",     "가",     "은",     "는",     "을",     "를",     "의",     "에",     "와",     "과",
    "도",     "만",     "로",     "랑",     "나",     "께",     "요",     "야",     "네",
});

bool holds_hangul(std::string_view word) {
  for (const internal::Char& c : internal::chars(word)) {
    if (internal::is_hangul_syllable(c.cp) || (c.cp >= 0x3131 && c.cp <= 0x318E)) return true;
  }
  return false;
}

// One pass of particle_stems: the stems of `word` not yet in `earlier` nor in `found`, appended to `found`.
void strip_endings(std::string_view word, const std::vector<std::string>& earlier, std::vector<std::string>& found) {
  for (std::string_view ending : kKoreanEndings) {
    if (!word.ends_with(ending)) continue;
    const std::string_view stem = word.substr(0, word.size() - ending.size());
    // Both lists are searched because different cuts can meet: 회의에서는 without 에서는 is 회의, and so is
    // its other stem 회의에서 without 에서 in the second pass.
    if (base::code_point_count(stem) < 2 || contains(earlier, stem) || contains(found, stem)) continue;
    found.emplace_back(stem);
  }
}

// From U+00AA up the Unicode property decides, so ª counts as lower case and "ªB" is no acronym.
bool is_lower_letter(char32_t cp) { return (cp >= 'a' && cp <= 'z') || (cp >= 0xAA && base::is_lowercase(cp)); }

}  // namespace

std::vector<std::string> word_variants(std::string_view word) {
  std::vector<std::string> out{std::string(word)};
  // The length is counted in characters, not bytes: for "using" the stem "us" is dropped and "use"
  // stays. The word itself is already in the list and skips this test.
  const auto add = [&](std::string form) {
    if (base::code_point_count(form) > 2 && !contains(out, form)) out.push_back(std::move(form));
  };
  // Cuts by length alone, so the caller must first check that the word ends with the suffix; a
  // longer suffix would wrap the size.
  const auto without = [&](std::string_view suffix) {
    return std::string(word.substr(0, word.size() - suffix.size()));
  };
  for (std::string_view possessive : {std::string_view("'s"), std::string_view("\u2019s")}) {
    if (word.ends_with(possessive)) add(without(possessive));
  }
  if (word.ends_with("ies")) add(without("ies") + "y");
  if (word.ends_with("es")) add(without("es"));
  // The size test comes before the index, which would wrap for the one-letter word "s".
  if (word.ends_with("s") && word.size() >= 2 && word[word.size() - 2] != 's') add(without("s"));
  if (word.ends_with("ied")) add(without("ied") + "y");
  for (std::string_view suffix : {std::string_view("ed"), std::string_view("ing")}) {
    if (!word.ends_with(suffix)) continue;
    const std::string stem = without(suffix);
    add(stem);
    add(stem + "e");
    add(undouble(stem));
  }
  return out;
}

std::vector<std::string> particle_stems(std::string_view word) {
  if (!holds_hangul(word)) return {};
  std::vector<std::string> first;
  strip_endings(word, {}, first);
  std::vector<std::string> second;
  // The new stems go into a second vector because growing the one being walked could invalidate
  // the loop. They are not cut a third time.
  for (const std::string& stem : first) strip_endings(stem, first, second);
  first.insert(first.end(), std::make_move_iterator(second.begin()), std::make_move_iterator(second.end()));
  return first;
}

bool is_acronym(std::string_view word) {
  std::size_t word_chars = 0;
  bool letter = false;
  for (const internal::Char& c : internal::chars(word)) {
    if (is_lower_letter(c.cp)) return false;
    // Other characters are passed over without counting, so "R&D" has two word characters and
    // passes.
    if (base::is_letter_or_digit(c.cp)) ++word_chars;
    if (base::is_alphabetic(c.cp)) letter = true;
  }
  return word_chars >= 2 && letter;
}

bool is_name_word(std::string_view word) {
  const std::vector<internal::Char> cs = internal::chars(word);
  if (cs.empty()) return false;
  const char32_t first = cs.front().cp;
  // A leading hyphen or apostrophe fails here, although both are allowed further on.
  if (!((first >= 'A' && first <= 'Z') || (first >= 0xC0 && base::is_uppercase(first)))) return false;
  bool lower = false;
  for (const internal::Char& c : cs) {
    const bool allowed = base::is_ascii_letter(c.cp) || c.cp == '-' || c.cp == '\'' || c.cp == U'\u2019' ||
                         (c.cp >= 0xAA && base::is_alphabetic(c.cp));
    if (!allowed) return false;
    if (is_lower_letter(c.cp)) lower = true;
  }
  return lower;
}

}  // namespace tavro::translate
