// number_token: how the readers cut a word that they write out as a number, before each reads it in its own
// language: a leading "$", a trailing "%", the number itself and what follows it.
//
//   number_token("$1,000.50kg");  // {dollar, run "1,000.50", suffix "kg"}
//   number_token("3.%");          // {percent, run "3"}: a separator that ends the run belongs to neither part
#pragma once

#include <string_view>

namespace tavro::speech {

// NumberToken: views into the word it was cut from.
struct NumberToken {
  bool dollar = false;      // the word begins with "$"
  bool percent = false;     // the word ends with "%"
  std::string_view run;     // the longest run of ASCII digits, "." and "," after the "$", without the separators
                            // it ends with
  std::string_view suffix;  // the rest of the word after the run, before the "%", as written

  friend bool operator==(const NumberToken&, const NumberToken&) = default;
};

// starts_number: whether `word` begins with "$" or an ASCII digit, the words the readers write out as numbers.
constexpr bool starts_number(std::string_view word) {
  return !word.empty() && (word[0] == '$' || (word[0] >= '0' && word[0] <= '9'));
}

// number_token: the parts of `word` (in practice a word of split_words that begins with "$" or an ASCII
// digit). Never fails; pure.
NumberToken number_token(std::string_view word);

}  // namespace tavro::speech
