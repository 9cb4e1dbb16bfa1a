#include "translate/internal/chars.h"

#include "base/unicode.h"

namespace tavro::translate::internal {

std::vector<Char> chars(std::string_view text) {
  std::vector<Char> out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint c = base::next_code_point(text, at);
    out.push_back({c.value, at, c.size});
    at += c.size;
  }
  return out;
}

Char first_char(std::string_view text) {
  if (text.empty()) return {};
  const base::CodePoint c = base::next_code_point(text, 0);
  return {c.value, 0, c.size};
}

Char last_char(std::string_view text) {
  const base::CodePoint c = base::last_code_point(text);
  return {c.value, text.size() - c.size, c.size};
}

std::string_view trim_non_alphanumeric(std::string_view text) {
  std::size_t begin = text.size();
  std::size_t end = 0;
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint c = base::next_code_point(text, at);
    if (base::is_letter_or_digit(c.value)) {
      if (begin == text.size()) begin = at;
      end = at + c.size;
    }
    at += c.size;
  }
  return begin < end ? text.substr(begin, end - begin) : std::string_view();
}

std::string_view skip_non_alphanumeric(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint c = base::next_code_point(text, at);
    if (base::is_letter_or_digit(c.value)) return text.substr(at);
    at += c.size;
  }
  return {};
}

void push_folded_alnum(std::string_view run, std::string& out) {
  for (std::size_t at = 0; at < run.size();) {
    const base::CodePoint c = base::next_code_point(run, at);
    if (base::is_letter_or_digit(c.value)) base::append_lower(out, c.value);
    at += c.size;
  }
}

std::size_t replace_all(std::string& text, std::string_view phrase, std::string_view replacement) {
  if (phrase.empty()) return 0;
  std::size_t found = text.find(phrase);
  if (found == std::string::npos) return 0;
  // Rebuilt in one pass: erasing in place would move the tail once per occurrence.
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  std::size_t n = 0;
  for (; found != std::string::npos; found = text.find(phrase, from)) {
    out.append(text, from, found - from);
    out.append(replacement);
    from = found + phrase.size();
    ++n;
  }
  out.append(text, from, std::string::npos);
  text = std::move(out);
  return n;
}

std::size_t mask_with_dot(std::string& text, std::string_view phrase) { return replace_all(text, phrase, "\u30FB"); }

std::size_t count_occurrences(std::string_view text, std::string_view phrase) {
  if (phrase.empty()) return 0;
  std::size_t n = 0;
  for (std::size_t at = text.find(phrase); at != std::string_view::npos; at = text.find(phrase, at + phrase.size())) {
    ++n;
  }
  return n;
}

bool starts_with_one_of(std::string_view word, std::span<const std::string_view> list) {
  for (std::string_view entry : list) {
    if (word.starts_with(entry)) return true;
  }
  return false;
}

bool ends_with_one_of(std::string_view word, std::span<const std::string_view> list) {
  for (std::string_view entry : list) {
    if (word.ends_with(entry)) return true;
  }
  return false;
}

bool contains_one_of(std::string_view text, std::initializer_list<std::string_view> list) {
  for (std::string_view entry : list) {
    if (text.find(entry) != std::string_view::npos) return true;
  }
  return false;
}

std::string join(std::span<const std::string_view> words, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out.append(separator);
    out.append(words[i]);
  }
  return out;
}

}  // namespace tavro::translate::internal
