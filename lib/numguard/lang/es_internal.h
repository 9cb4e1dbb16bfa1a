// What the Spanish readers share beyond their public headers: the tokens with what separates them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavro::numguard::internal {

// SpanishToken: a token of spanish_tokens and whether punctuation (a character of a Unicode P* category,
// such as "," ";" "." "¿") stands between it and the token before. A number never continues across it:
// "En 2020, mil personas" holds 2020 and 1000, not 2020000.
struct SpanishToken {
  std::string text;
  bool after_punctuation = false;
};

std::vector<SpanishToken> spanish_token_list(std::string_view text);

}  // namespace tavro::numguard::internal
