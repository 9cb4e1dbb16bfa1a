// The term-protecting way of translating one line: the glossary terms of the source become placeholders
// that the model copies, the target terms are put back afterwards, and the answer is judged (script,
// numbers, negation). The caller gives the translate function (the caption worker's or the retranslation's
// model call).
//
//   auto checked = translate_checked(
//       [&](std::string_view text, std::string_view from, std::string_view to) { return ask_model(text, from, to); },
//       pack, "The meeting is not on Friday", entries);
//   if (!checked) return std::unexpected(checked.error());       // the translate function's own error
//   if (checked->negation_differs) warn();
//
// Any thread; the translate function runs on the calling thread.
#pragma once

#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "numguard/model.h"
#include "translate/glossary/glossary_entry.h"
#include "translate/packs/language_pack.h"
#include "translate/translation_error.h"

namespace tavro::translate {

// CheckedTranslation: the result of translate_checked.
struct CheckedTranslation {
  std::string text;                // the translation, or the source when source_kept
  numguard::NumberReport numbers;  // of `text` against the source; empty when source_kept
  bool source_kept = false;
  bool negation_differs = false;   // false when source_kept
  bool terms_unprotected = false;  // the placeholders could not be put back: the plain source was translated

  friend bool operator==(const CheckedTranslation&, const CheckedTranslation&) = default;
};

// TranslateText: the caller's translation of `text` from `source_code` to `target_code`.
using TranslateText = std::function<std::expected<std::string, TranslationError>(
    std::string_view text, std::string_view source_code, std::string_view target_code)>;

// translate_checked: `source` with its protectable terms as placeholders through `translate`, the terms
// restored; when restoring fails, the plain source once more (terms_unprotected). A trimmed answer that is
// empty or not in the target script keeps the source. Otherwise the answer with its number report
// (without changed-currency entries when the source has no numbers) and the negation check. Fails with the
// first error of `translate`, never retried.
[[nodiscard]] std::expected<CheckedTranslation, TranslationError> translate_checked(
    const TranslateText& translate, const LanguagePack& pack, std::string_view source,
    std::span<const GlossaryEntry> entries);

}  // namespace tavro::translate
