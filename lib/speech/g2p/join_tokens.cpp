/*
 * Builds the string from left to right and decides each space by the last character already
 * written, not by the previous token, so a skipped empty word cannot affect the spacing.
 */
#include "speech/g2p/join_tokens.h"

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::speech {
namespace {

constexpr char32_t kOpeningQuote = U'\u201C';

bool opens(char32_t mark) { return mark == U'(' || mark == kOpeningQuote; }

}  // namespace

std::string join_tokens(std::vector<Token> tokens) {
  std::string out;
  for (Token& token : tokens) {
    if (const Punct* punct = std::get_if<Punct>(&token)) {
      if (opens(punct->mark) && !out.empty() && out.back() != ' ') out += ' ';
      base::append_utf8(out, punct->mark);
      continue;
    }
    std::string& text = std::get<Word>(token).text;
    if (text.empty()) continue;
    if (!out.empty()) {
      // The opening quote takes three bytes in UTF-8, so the last whole code point is needed here,
      // not the last byte.
      const char32_t last = base::last_code_point(out).value;
      if (last != U' ' && !opens(last)) out += ' ';
    }
    out += text;
  }
  return std::string(base::trim_white_space(out));
}

}  // namespace tavro::speech
