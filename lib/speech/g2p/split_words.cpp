#include "speech/g2p/split_words.h"

#include <algorithm>
#include <optional>
#include <string>

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::speech {
namespace {

using base::is_ascii_digit;

constexpr char32_t kTypographicApostrophe = U'\u2019';

// joins_word: whether one of the five context characters stands where it belongs to the word around it.
// `before` and `after` are U'\0' at the ends of the text, which no test accepts.
bool joins_word(char32_t c, char32_t before, char32_t after) {
  switch (c) {
    case U'$': return is_ascii_digit(after);
    case U'%': return is_ascii_digit(before);
    case U'\'': return base::is_alphabetic(before) && base::is_alphabetic(after);  // letters only, not digits
    case U',':
    case U'.': return is_ascii_digit(before) && is_ascii_digit(after);
    default: return false;
  }
}

std::optional<char32_t> kept_mark(char32_t c) {
  const auto* found = std::ranges::find_if(kKeptPunctuation, [c](const KeptMark& mark) { return mark.written == c; });
  if (found == kKeptPunctuation.end()) return std::nullopt;
  return found->kept;
}

}  // namespace

std::vector<Token> split_words(std::string_view text) {
  std::u32string chars = base::code_points(text);
  std::ranges::replace(chars, kTypographicApostrophe, U'\'');

  std::vector<Token> tokens;
  std::string word;
  const auto end_word = [&] {
    if (!word.empty()) tokens.emplace_back(Word{std::move(word)});
    word.clear();
  };
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    const char32_t before = i > 0 ? chars[i - 1] : U'\0';
    const char32_t after = i + 1 < chars.size() ? chars[i + 1] : U'\0';
    if (base::is_letter_or_digit(c) || joins_word(c, before, after)) {
      base::append_utf8(word, c);
      continue;
    }
    end_word();
    if (const auto mark = kept_mark(c)) tokens.emplace_back(Punct{*mark});
  }
  end_word();
  return tokens;
}

}  // namespace tavro::speech
