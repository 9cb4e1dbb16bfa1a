// The full-width forms that the readers of Japanese and Mandarin fold to ASCII before they read a text.
#pragma once

namespace tavro::speech {

// kFullWidthOffset: how far above its ASCII character a full-width form (U+FF01..U+FF5E) stands.
inline constexpr char32_t kFullWidthOffset = 0xFEE0;

// is_full_width_ascii: the full-width Latin letters and digits, ％ and ．, the forms the readers fold.
constexpr bool is_full_width_ascii(char32_t c) {
  return (c >= U'\uFF21' && c <= U'\uFF3A') || (c >= U'\uFF41' && c <= U'\uFF5A') ||
         (c >= U'\uFF10' && c <= U'\uFF19') || c == U'\uFF05' || c == U'\uFF0E';
}

}  // namespace tavro::speech
