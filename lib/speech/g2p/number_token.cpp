/*
 * Takes the signs off both ends, then splits the rest at the first character that is neither an
 * ASCII digit nor a separator.
 */
#include "speech/g2p/number_token.h"

#include <algorithm>

#include "base/text.h"

namespace tavro::speech {
namespace {

bool is_separator(char c) { return c == '.' || c == ','; }

}  // namespace

NumberToken number_token(std::string_view word) {
  NumberToken token{.dollar = word.starts_with('$'), .percent = word.ends_with('%')};
  std::string_view body = word;
  if (token.dollar) body.remove_prefix(1);
  if (token.percent && body.ends_with('%')) body.remove_suffix(1);

  const auto run_end = std::ranges::find_if(body, [](char c) { return !base::is_ascii_digit(c) && !is_separator(c); });
  token.run = body.substr(0, static_cast<std::size_t>(run_end - body.begin()));
  // The suffix is cut while the run still has its trailing separators; cut afterwards, "5,kg"
  // would give ",kg" instead of "kg".
  token.suffix = body.substr(token.run.size());
  while (!token.run.empty() && is_separator(token.run.back())) token.run.remove_suffix(1);
  return token;
}

}  // namespace tavro::speech
