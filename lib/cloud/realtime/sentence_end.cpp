/*
 * Judges a final piece by its own last character, then by its neighbours. sentence_end_piece sorts
 * the piece into a full-width (strong) or ASCII (weak) end, lets the piece after it refuse, and
 * leaves the last word to abbreviation_dot, which looks back over up to two finals. Nothing is
 * stored between calls, so the answer for the newest piece can change once another piece follows
 * it.
 */
#include "cloud/realtime/sentence_end.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::cloud {
namespace {

using namespace std::string_view_literals;

// Entries are lower case and without a dot, because the look-up lower-cases the piece and the dot
// is a piece of its own.
constexpr std::array kTitles = {"prof"sv, "mrs"sv, "mr"sv, "ms"sv, "dr"sv, "sr"sv, "jr"sv, "st"sv, "vs"sv, "mt"sv};
constexpr std::array kOpeners = {"i"sv,    "we"sv,   "it"sv,   "he"sv,   "so"sv,   "if"sv,   "my"sv,
                                 "no"sv,   "the"sv,  "she"sv,  "you"sv,  "but"sv,  "and"sv,  "our"sv,
                                 "they"sv, "this"sv, "that"sv, "then"sv, "when"sv, "there"sv};

std::optional<char32_t> first_character(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return base::next_code_point(text, 0).value;
}

std::optional<char32_t> last_character(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // Steps back over UTF-8 continuation bytes (10xxxxxx) to the byte that starts the last
  // character, from index 2 to 0 for a lone U+3002.
  std::size_t at = text.size() - 1;
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return base::next_code_point(text, at).value;
}

bool is_white(std::optional<char32_t> c) { return c && base::is_white_space(*c); }

bool is_word_character(char32_t c) { return base::is_alphabetic(c) || base::is_number(c); }

bool has_word_character(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint c = base::next_code_point(text, at);
    if (is_word_character(c.value)) return true;
    at += c.size;
  }
  return false;
}

bool is_capital(char32_t c) { return (c >= U'A' && c <= U'Z') || (c > 0xBF && base::is_uppercase(c)); }

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& words, std::string_view word) {
  return std::ranges::find(words, word) != words.end();
}

std::string_view without_trailing_white(std::string_view text) {
  const std::string_view trimmed = base::trim_white_space(text);
  // The offset of the trimmed part plus its size keeps leading blanks: " a " gives 1 + 1 = 2
  // bytes, " a".
  return text.substr(0, static_cast<std::size_t>(trimmed.data() - text.data()) + trimmed.size());
}

}  // namespace

bool sentence_end_piece(const std::deque<Piece>& finals, std::span<const Piece> partials, std::size_t i) {
  if (i >= finals.size()) return false;
  const std::string& text = finals[i].text;
  const auto strong_last = last_character(without_trailing_white(text));
  const bool strong =
      strong_last && (*strong_last == U'\u3002' || *strong_last == U'\uFF01' || *strong_last == U'\uFF1F');
  if (!strong) {
    const std::string_view trimmed = base::trim_white_space(text);
    const auto last = last_character(trimmed);
    // "hello." fails here because it holds letters, while "..." passes.
    const bool weak = last && (*last == U'.' || *last == U'!' || *last == U'?') && !has_word_character(text);
    if (!weak) return false;
  }
  // A partial counts only when `i` is the last final; with nothing after it, the mark stands.
  const Piece* next = i + 1 < finals.size() ? &finals[i + 1] : (partials.empty() ? nullptr : &partials.front());
  if (next != nullptr) {
    if (next->text.empty()) return false;
    // Only weak ends need a blank next, since Han text follows a full-width stop directly.
    if (!strong && !is_white(first_character(next->text))) return false;
    const auto word = first_character(base::trim_white_space(next->text));
    if (!word || !is_word_character(*word)) return false;
  }
  return !abbreviation_dot(finals, i);
}

bool abbreviation_dot(const std::deque<Piece>& finals, std::size_t i) {
  if (i == 0 || i >= finals.size() || base::trim_white_space(finals[i].text) != ".") return false;
  const std::string before = base::to_lower(base::trim_white_space(finals[i - 1].text));
  const bool single_letter = [&] {
    if (before.empty()) return false;
    const base::CodePoint c = base::next_code_point(before, 0);
    // One code point filling the whole piece, so a letter of several bytes counts too.
    return c.size == before.size() && base::is_letter(c.value);
  }();
  // In "U", ".", "S", "." the dot at 3 qualifies: "s" is one letter and piece 1 is a dot. The test
  // `i > 1` keeps `i - 2` in range.
  const bool dot =
      listed(kTitles, before) || (single_letter && i > 1 && base::trim_white_space(finals[i - 2].text) == ".");
  // Partials are not consulted, so a title's dot stays an abbreviation until a final opener
  // arrives.
  if (!dot || i + 1 >= finals.size()) return dot;
  const std::string& next = finals[i + 1].text;
  const std::string_view word = base::trim_white_space(next);
  const auto capital = first_character(word);
  const bool opener =
      is_white(first_character(next)) && capital && is_capital(*capital) && listed(kOpeners, base::to_lower(word));
  return !opener;
}

}  // namespace tavro::cloud
