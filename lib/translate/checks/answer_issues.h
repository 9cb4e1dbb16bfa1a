// What a translation lost against its source: glossary names, numbers, a negation, a condition or hedge.
// A condensed caption must keep all of them; a condensed line with any issue is translated again in full,
// and a subtitle batch with one is rejected.
//
//   GlossaryHints hints = glossary_apply(glossary, "", "Minsu will call tomorrow");
//   auto issues = translation_issues(pack, "Minsu will call tomorrow", "내일 연락할게요", hints.names);
//   // {{MissingName, "민수"}}: neither 민수 nor Minsu is in the answer
//
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "translate/packs/language_pack.h"

namespace tavro::translate {

// TranslationIssue: one thing the translation lost; a list holds them in the order of the kinds.
struct TranslationIssue {
  enum class Kind : std::uint8_t {
    MissingName = 0,  // `text`: the name's target
    Number = 1,       // `text`: the number's text from the number report
    Negation = 2,     // a lost or added negation
    Condition = 3,    // the source's hedge or condition has no marker of doubt in the translation
  };
  Kind kind = Kind::MissingName;
  std::string text;  // empty for Negation and Condition

  friend bool operator==(const TranslationIssue&, const TranslationIssue&) = default;
};

// name_missing: `forms` is not empty and none of them occurs in `translation` (both lower-cased with the
// full Unicode mapping, plain substring test).
bool name_missing(std::span<const std::string> forms, std::string_view translation);

// translation_issues: in this order: a MissingName with the first form (the target) of each name of
// `names` (each a target, source and variants, as GlossaryHints::names) that name_missing finds missing; a
// Number for each entry of pack_numbers_check(source, translation); one Negation when negation_changed; one
// Condition when has_hedge of the source (pack source) has hedges and that of the translation (pack
// target) has neither hedges nor soft hedges. Empty when nothing was lost.
std::vector<TranslationIssue> translation_issues(const LanguagePack& pack, std::string_view source,
                                                 std::string_view translation,
                                                 std::span<const std::vector<std::string>> names);

}  // namespace tavro::translate
