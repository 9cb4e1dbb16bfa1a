/*
 * Cuts a text into words in one forward walk over its code points. Letters and digits open or
 * extend a token, joiners leave an open one as it is, and other characters or the end of the text
 * close it. Closing reads the gap before the token for its two marks and then moves the gap start,
 * so the gap must be read before that offset changes.
 */
#include "translate/text/tokens.h"

#include "base/text.h"
#include "base/unicode.h"
#include "translate/internal/chars.h"

namespace tavro::translate {
namespace {

bool is_joiner(char32_t cp) {
  switch (cp) {
    case '#':
    case '&':
    case '\'':
    case '+':
    case '-':
    case '.':
    case '/':
    case '_':
    case U'\u2019': return true;
    default: return false;
  }
}

bool ends_sentence(char32_t cp) { return cp == '\n' || cp == '!' || cp == '.' || cp == '?'; }

// The hyphen and the slash are joiners as well: inside a token they never reach a gap, so "e-mail"
// has no break while "a - b" does.
bool breaks_clause(char32_t cp) {
  switch (cp) {
    case '(':
    case ')':
    case ',':
    case ':':
    case ';':
    case '[':
    case ']':
    case '|':
    case '"':
    case '-':
    case '/':
    case U'\u2013':
    case U'\u2014': return true;
    default: return false;
  }
}

}  // namespace

std::vector<TextToken> text_tokens(std::string_view text) {
  std::vector<TextToken> tokens;
  bool open = false;
  std::size_t start = 0;     // first byte of the open token
  std::size_t word_end = 0;  // end of its last word character: joiners after it are trimmed
  std::size_t gap_from = 0;  // where the gap before the next token starts

  const auto close = [&] {
    const std::string_view gap = text.substr(gap_from, start - gap_from);
    TextToken token;
    token.text = std::string(text.substr(start, word_end - start));
    token.lower = base::to_lower(token.text);
    token.sentence_start = tokens.empty();
    for (std::size_t at = 0; at < gap.size();) {
      const base::CodePoint c = base::next_code_point(gap, at);
      if (!tokens.empty() && ends_sentence(c.value)) token.sentence_start = true;
      if (breaks_clause(c.value)) token.after_break = true;
      at += c.size;
    }
    tokens.push_back(std::move(token));
    // The next gap starts at the trimmed end: in "end. Next" it is bytes 3 to 5, so the full stop
    // still marks a sentence start.
    gap_from = word_end;
    open = false;
  };

  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint c = base::next_code_point(text, at);
    if (base::is_letter_or_digit(c.value)) {
      if (!open) {
        open = true;
        start = at;
      }
      // Joiners do not move the end: in "go++" it stays at 2.
      word_end = at + c.size;
    } else if (!is_joiner(c.value) && open) {
      close();
    }
    at += c.size;
  }
  if (open) close();
  return tokens;
}

}  // namespace tavro::translate
