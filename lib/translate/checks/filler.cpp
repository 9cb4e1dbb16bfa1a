/*
 * Tells whether a line holds nothing but hesitation sounds, in English or Korean. is_filler cuts
 * the text at each character in_piece refuses, trims dashes from the pieces and looks up their
 * collapsed form in the language's list; one unlisted piece settles the answer as false.
 */
#include "translate/checks/filler.h"

#include <array>

#include "base/text.h"
#include "base/unicode.h"
#include "translate/internal/chars.h"

namespace tavro::translate {
namespace {

// Looked up after collapse_repeats, so entries hold no doubled letters: hmm and hmmmm both arrive
// as hm, and mmm as m.
constexpr auto kEnglishFillers = std::to_array<std::string_view>({
    "um",
    "uh",
    "uhm",
    "hm",
    "m",
    "er",
    "erm",
    "phew",
    "whew",
    "sigh",
});
constexpr auto kKoreanFillers = std::to_array<std::string_view>({
    "음",
    "으음",
    "흠",
    "엄",
    "후",
    "휴",
    "후우",
    "휴우",
    "후유",
    "하아",
});

bool in_piece(char32_t c) {
  if (c < 0x80) return internal::is_ascii_alnum(c) || c == '-';
  return (c >= 0xAA && base::is_alphabetic(c)) || (c >= 0xB2 && base::is_number(c));
}

}  // namespace

std::string collapse_repeats(std::string_view word) {
  const std::string lowered = base::to_lower(word);
  std::string out;
  char32_t kept = 0;
  bool any = false;
  for (std::size_t at = 0; at < lowered.size();) {
    const base::CodePoint c = base::next_code_point(lowered, at);
    if (!any || c.value != kept) out.append(lowered, at, c.size);
    kept = c.value;
    any = true;
    at += c.size;
  }
  return out;
}

bool is_filler(std::string_view text, std::string_view language) {
  const bool english = language == "en";
  if (!english && language != "ko") return false;
  // Both lists have ten entries and so the same std::array type, which this conditional needs;
  // adding an entry to only one of them does not compile.
  const auto& fillers = english ? kEnglishFillers : kKoreanFillers;
  bool any_piece = false;
  std::size_t start = std::string_view::npos;
  // Runs one step past the last character so that a piece reaching the end of the text is closed
  // too.
  for (std::size_t at = 0; at <= text.size();) {
    const base::CodePoint c = base::next_code_point(text, at);
    const bool inside = at < text.size() && in_piece(c.value);
    if (inside && start == std::string_view::npos) start = at;
    if (!inside && start != std::string_view::npos) {
      std::string_view piece = text.substr(start, at - start);
      start = std::string_view::npos;
      while (piece.starts_with('-')) piece.remove_prefix(1);
      while (piece.ends_with('-')) piece.remove_suffix(1);
      if (!piece.empty()) {
        any_piece = true;
        // 하 is tested uncollapsed and kept out of the list, because 하하 would collapse to it and
        // pass.
        const bool filler = internal::is_one_of(collapse_repeats(piece), fillers) ||
                            (!english && base::to_lower(piece) == "하");  // 하하 is laughter
        if (!filler) return false;
      }
    }
    if (at == text.size()) break;
    at += c.size;
  }
  // Empty text, or text of punctuation alone, has no piece and is not a filler.
  return any_piece;
}

}  // namespace tavro::translate
