// What the English readers share beyond their public headers: one tokenisation of a text serves the word
// pass of the source reader and the word values of the target reader.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "numguard/internal/chars.h"
#include "numguard/model.h"

namespace tavro::numguard::internal {

// EnglishTokens: the English tokens of a decoded text, as written and lower-cased, index for index. Both
// view the text (and the object's own lower-cased copy), so the text must outlive the object.
class EnglishTokens {
 public:
  // dashes_as_spaces: read every "-" as a space (twenty-five reads as two words).
  EnglishTokens(const Chars& chars, bool dashes_as_spaces);
  EnglishTokens(const EnglishTokens&) = delete;
  EnglishTokens& operator=(const EnglishTokens&) = delete;

  const std::vector<std::string_view>& written() const { return written_; }
  const std::vector<std::string_view>& lower() const { return lower_; }

 private:
  LowerCased lowered_;
  std::vector<std::string_view> written_;
  std::vector<std::string_view> lower_;
};

// english_word_numbers over tokens made with dashes as spaces.
std::vector<NumberItem> english_word_numbers(const EnglishTokens& tokens);

// english_reading: the English source reading of `chars`, its word pass run on `tokens` (the same text's
// tokens with dashes as spaces). `amounts_as_numbers`: a one-point decimal with a currency sign or a unit
// (18.5 km, $4.69) is a number, as the source reader has it; otherwise it stays a code, whose pieces the
// target reader also counts (the 4 and 69 of $4.69 for "4 dollars and 69 cents").
NumberReading english_reading(const Chars& chars, const EnglishTokens& tokens, bool amounts_as_numbers);

}  // namespace tavro::numguard::internal
