// The end of every translation of a line: a refusal gives way to the source text, a model's glosses are
// taken out, and the numbers of the result are checked against the source.
//
//   LineTranslation done = translation_finish(pack, "We need the roadmap", "로드맵(roadmap)이 필요해요");
//   // text "로드맵이 필요해요", numbers {}, source_kept false
//
// Pure function; any thread.
#pragma once

#include <string>
#include <string_view>

#include "numguard/model.h"
#include "translate/packs/language_pack.h"

namespace tavro::translate {

// LineTranslation: the result of a line.
struct LineTranslation {
  std::string text;                // the translation, or the source text when source_kept
  numguard::NumberReport numbers;  // of `text` against the source; AddedCurrency marks a changed currency
  bool source_kept = false;        // no usable translation came back: the source stands in its place

  friend bool operator==(const LineTranslation&, const LineTranslation&) = default;
};

// translation_finish: when is_refusal (with the pack's codes) finds `answer` a refusal, the source text
// with an empty report and source_kept; otherwise gloss of the answer (the answer itself when the pass
// removes nothing) with the report of pack_numbers_check.
LineTranslation translation_finish(const LanguagePack& pack, std::string_view source, std::string_view answer);

}  // namespace tavro::translate
