#include "numguard/internal/chars.h"

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::numguard::internal {

namespace {

// decode_at: the character at `at` of a text with non-ASCII in it: two- and three-byte characters (Latin, Hangul,
// CJK) decoded here, anything else by base::next_code_point, whose answer this is in every case.
base::CodePoint decode_at(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b = byte(at);
  if (b >= 0xC2 && b <= 0xDF && at + 1 < text.size() && (byte(at + 1) & 0xC0) == 0x80) {
    return {static_cast<char32_t>(((b & 0x1F) << 6) | (byte(at + 1) & 0x3F)), 2, true};
  }
  if ((b & 0xF0) == 0xE0 && at + 2 < text.size()) {
    const unsigned char b1 = byte(at + 1);
    const unsigned char b2 = byte(at + 2);
    const bool in_range = b == 0xE0 ? b1 >= 0xA0 : b == 0xED ? b1 <= 0x9F : true;  // no overlong, no surrogate
    if ((b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80 && in_range) {
      return {static_cast<char32_t>(((b & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F)), 3, true};
    }
  }
  return base::next_code_point(text, at);
}

}  // namespace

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
    const base::CodePoint cp = decode_at(text, at);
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

namespace {

// The blocks most caption text outside ASCII is written in, whose properties are known without ICU: Hangul
// syllables and CJK ideographs (every one assigned, each a letter), and the letters of hiragana and katakana.
bool is_east_asian_letter(char32_t c) {
  return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3041 && c <= 0x3096) ||
         (c >= 0x30A1 && c <= 0x30FA);
}

}  // namespace

bool is_alphabetic(char32_t c) {
  if (c < 0x80) return is_ascii_letter(c);
  if (is_east_asian_letter(c)) return true;
  return base::is_alphabetic(c);
}

bool is_numeric(char32_t c) {
  if (c < 0x80) return is_ascii_digit(c);
  if (is_east_asian_letter(c)) return false;
  return base::is_number(c);
}

bool is_alphanumeric(char32_t c) {
  if (c < 0x80) return is_ascii_letter(c) || is_ascii_digit(c);
  if (is_east_asian_letter(c)) return true;
  return base::is_alphabetic(c) || base::is_number(c);
}

bool is_space(char32_t c) {
  if (c < 0x80) return c == U' ' || (c >= U'\t' && c <= U'\r');
  if (is_east_asian_letter(c)) return false;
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

// latin1_lower: the lower case of a character of U+0080 to U+00FF, where only À to Þ (× aside) have one.
char32_t latin1_lower(char32_t c) { return c >= 0xC0 && c <= 0xDE && c != 0xD7 ? c + 0x20 : c; }

}  // namespace

std::string lower(std::string_view text) {
  // Most caption text is ASCII, caseless CJK or Latin-1 (Spanish): those are lower-cased here, the rest by ICU.
  bool simple = true;
  bool latin1 = false;
  for (std::size_t at = 0; at < text.size() && simple;) {
    const unsigned char b = static_cast<unsigned char>(text[at]);
    if (b < 0x80) {
      ++at;
      continue;
    }
    const base::CodePoint cp = base::next_code_point(text, at);
    latin1 = latin1 || (cp.valid && cp.value <= 0xFF);
    simple = cp.valid && (cp.value <= 0xFF || caseless(cp.value));
    at += cp.size;
  }
  if (!simple) return base::to_lower(text);
  if (!latin1) return base::ascii_lower(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[at]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(b >= 'A' && b <= 'Z' ? b + 32 : b));
      ++at;
      continue;
    }
    const base::CodePoint cp = base::next_code_point(text, at);
    base::append_utf8(out, cp.value <= 0xFF ? latin1_lower(cp.value) : cp.value);
    at += cp.size;
  }
  return out;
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
  // Hangul, CJK and lower-case Latin-1 words lower-case to themselves: the text itself, with nothing made.
  bool unchanged = true;
  for (std::size_t at = 0; at < original.size() && unchanged;) {
    const unsigned char b = static_cast<unsigned char>(original[at]);
    if (b < 0x80) {
      unchanged = b < 'A' || b > 'Z';
      ++at;
      continue;
    }
    const base::CodePoint cp = decode_at(original, at);
    unchanged = cp.valid && (caseless(cp.value) || (cp.value <= 0xFF && latin1_lower(cp.value) == cp.value));
    at += cp.size;
  }
  if (unchanged) return original;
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
    if (c <= 0xFF) {
      out.push_back(latin1_lower(c));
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
