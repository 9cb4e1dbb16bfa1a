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
  Lowered lowered_;
  std::vector<std::string_view> written_;
  std::vector<std::string_view> lower_;
};

// english_word_numbers over tokens made with dashes as spaces.
std::vector<NumberItem> english_word_numbers(const EnglishTokens& tokens);

// english_reading: the English source reading of `chars`, its word pass run on `tokens` (the same text's
// tokens with dashes as spaces).
NumberReading english_reading(const Chars& chars, const EnglishTokens& tokens);

}  // namespace tavro::numguard::internal
