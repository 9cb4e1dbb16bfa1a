/*
 * Walks the text one code point at a time and puts a space wherever ASCII digits and other
 * characters meet.
 */
#include "speech/g2p/digit_runs.h"

#include "base/text.h"

namespace tavro::speech {

std::string split_digit_runs(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  bool first = true;
  bool previous_is_digit = false;
  for (std::size_t at = 0; at < text.size();) {
    const base::CodePoint cp = base::next_code_point(text, at);
    at += cp.size;
    const bool is_digit = base::is_ascii_digit(cp.value);
    // Without `first`, "3d" would start with a space, because previous_is_digit begins as false.
    if (!first && is_digit != previous_is_digit) out += ' ';
    base::append_utf8(out, cp.value);
    first = false;
    previous_is_digit = is_digit;
  }
  return out;
}

}  // namespace tavro::speech
