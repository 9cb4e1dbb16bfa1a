#include "numguard/internal/chars.h"

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::numguard::internal {

Chars::Chars(std::string_view text) : text_(text) {
  cps_.resize(text.size());
  std::size_t n = 0;
  for (; n < text.size() && static_cast<unsigned char>(text[n]) < 0x80; ++n)
    cps_[n] = static_cast<unsigned char>(text[n]);
  if (n == text.size()) return;
  ascii_ = false;
  offsets_.reserve(text.size() + 1);
  for (std::size_t i = 0; i < n; ++i) offsets_.push_back(i);
  for (std::size_t at = n; at < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[at]);
    offsets_.push_back(at);
    if (b < 0x80) {
      cps_[n++] = b;
      ++at;
      continue;
    }
    const base::CodePoint cp = base::next_code_point(text, at);
    cps_[n++] = cp.value;
    at += cp.size;
  }
  cps_.resize(n);
  offsets_.push_back(text.size());
}

ValidUtf8::ValidUtf8(std::string_view text) {
  if (base::is_valid_utf8(text)) {
    view_ = text;
  } else {
    repaired_ = base::utf8_lossy(text);
    view_ = repaired_;
  }
}

bool is_alphabetic(char32_t c) {
  if (c < 0x80) return is_ascii_letter(c);
  return base::is_alphabetic(c);
}

bool is_numeric(char32_t c) {
  if (c < 0x80) return is_ascii_digit(c);
  return base::is_number(c);
}

bool is_alphanumeric(char32_t c) {
  if (c < 0x80) return is_ascii_letter(c) || is_ascii_digit(c);
  return base::is_alphabetic(c) || base::is_number(c);
}

bool is_space(char32_t c) {
  if (c < 0x80) return c == U' ' || (c >= U'\t' && c <= U'\r');
  return base::is_white_space(c);
}

namespace {

// Characters whose lower-case mapping is themselves for sure: ASCII aside, the caseless CJK blocks that
// make up most non-Latin caption text. Anything else goes through ICU.
bool caseless(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF01 && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) ||
         (c >= 0xFF5B && c <= 0xFFEF);
}

}  // namespace

std::string lower(std::string_view text) {
  bool simple = true;
  for (std::size_t at = 0; at < text.size() && simple;) {
    const unsigned char b = static_cast<unsigned char>(text[at]);
    if (b < 0x80) {
      ++at;
      continue;
    }
    const base::CodePoint cp = base::next_code_point(text, at);
    simple = cp.valid && caseless(cp.value);
    at += cp.size;
  }
  if (simple) return base::ascii_lower(text);
  return base::to_lower(text);
}

LowerCased::LowerCased(std::string_view text) : text_(text), ascii_lowered_(text) {
  for (char& c : ascii_lowered_) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (static_cast<unsigned char>(c) >= 0x80) ascii_ = false;
  }
}

std::string_view LowerCased::slice(std::size_t from, std::size_t to) {
  const std::string_view original = text_.substr(from, to - from);
  bool ascii = true;
  if (!ascii_) {
    for (char c : original) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  }
  if (ascii) return std::string_view(ascii_lowered_).substr(from, to - from);
  std::string mapped = lower(original);
  if (mapped == original) return original;
  return mapped_.emplace_back(std::move(mapped));
}

std::u32string lower_chars(std::u32string_view cps) {
  std::u32string out;
  out.reserve(cps.size());
  for (char32_t c : cps) {
    if (c < 0x80 || caseless(c)) {
      out.push_back(ascii_lower(c));
      continue;
    }
    std::string one;
    base::append_utf8(one, c);
    const Chars mapped(base::to_lower(one));
    out += mapped.cps();
  }
  return out;
}

std::string utf8(std::u32string_view cps) {
  std::string out;
  out.reserve(cps.size());
  for (char32_t c : cps) base::append_utf8(out, c);
  return out;
}

std::string_view trim_spaces(std::string_view text) {
  // Most texts start and end in ASCII: trim those ends byte by byte, decode only around other characters.
  while (!text.empty()) {
    const unsigned char b = static_cast<unsigned char>(text.front());
    if (b < 0x80) {
      if (!is_space(b)) break;
      text.remove_prefix(1);
      continue;
    }
    const base::CodePoint cp = base::next_code_point(text, 0);
    if (!is_space(cp.value)) break;
    text.remove_prefix(cp.size);
  }
  while (!text.empty() && static_cast<unsigned char>(text.back()) < 0x80 &&
         is_space(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  if (text.empty() || static_cast<unsigned char>(text.back()) < 0x80) return text;
  const Chars chars(text);
  std::size_t to = chars.size();
  while (to > 0 && is_space(chars[to - 1])) --to;
  return chars.bytes(0, to);
}

}  // namespace tavro::numguard::internal
