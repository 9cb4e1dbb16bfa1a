#include "engine/stretches/sentence.h"

#include <cstddef>

namespace tavro::engine {
namespace {

// last_char: the last UTF-8 character of a non-empty text (its bytes), stepping back over continuation bytes.
std::string_view last_char(std::string_view text) {
  std::size_t start = text.size() - 1;
  for (int i = 0; i < 3 && start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80; ++i) --start;
  return text.substr(start);
}

bool is_closing_mark(std::string_view c) {
  return c == "\"" || c == "'" || c == ")" || c == "]" || c == "\u2019" || c == "\u201D";
}

bool is_sentence_end(std::string_view c) {
  return c == "." || c == "?" || c == "!" || c == "\u3002" || c == "\uFF01" || c == "\uFF1F";
}

}  // namespace

bool ends_sentence(std::string_view text) {
  while (!text.empty() && is_closing_mark(last_char(text))) text.remove_suffix(last_char(text).size());
  if (text.empty()) return false;
  if (text.size() > 2 && text.ends_with("...")) return false;
  return is_sentence_end(last_char(text));
}

}  // namespace tavro::engine
