// A text decoded once for the time-of-day and money passes: its characters and its guard tokens.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "numguard/internal/chars.h"

namespace tavro::numguard::internal {

struct GuardTextToken {
  std::string_view text;  // lower-cased; lives as long as the GuardText
  std::size_t first;      // character index of the token's first character
  std::size_t last;       // character index just past it
};

struct GuardText {
  explicit GuardText(std::string_view text);
  GuardText(const GuardText&) = delete;
  GuardText& operator=(const GuardText&) = delete;

  Chars chars;
  LowerCased lowered;
  std::vector<GuardTextToken> tokens;

  // span: the original bytes from the start of token `from` to the end of token `to` (inclusive).
  std::string_view span(std::size_t from, std::size_t to) const {
    return chars.bytes(tokens[from].first, tokens[to].last);
  }
};

}  // namespace tavro::numguard::internal
