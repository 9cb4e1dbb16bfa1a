// split_digit_runs: sets the digits of a word apart from its other characters, so that a reader reads
// "mp3" as "mp 3" and "a1b2" as "a 1 b 2".
#pragma once

#include <string>
#include <string_view>

namespace tavro::speech {

// split_digit_runs: `text` with one space before every character whose class differs from the class of the
// character before it, the classes being the ASCII digits 0 to 9 and everything else ("3d" gives "3 d"; a
// text of one class comes back unchanged). Invalid UTF-8 reads as U+FFFD. Never fails.
std::string split_digit_runs(std::string_view text);

}  // namespace tavro::speech
