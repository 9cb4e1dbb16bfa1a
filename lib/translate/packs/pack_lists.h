// The word lists and examples of the language packs (language_pack.h).
#pragma once

#include <span>
#include <string_view>

#include "translate/packs/language_pack.h"

namespace tavro::translate::internal {

// SourceLists: the lists a pack takes from its source language.
struct SourceLists {
  std::span<const std::string_view> topic_shift_phrases;
  std::span<const std::string_view> closing_phrases;
};

// source_lists: the lists of "en", "ko", "ja", "zh" or "es"; empty lists for any other code.
SourceLists source_lists(std::string_view language);

// check_examples: the examples of the pair `pair` ("en-ko" ...); empty for any other code.
std::span<const CheckExample> check_examples(std::string_view pair);

// The lists only en-ko has.
std::span<const IdiomRemark> idiom_remarks_en_ko();
std::span<const MisreadingExample> misreading_examples_en_ko();

}  // namespace tavro::translate::internal
