/*
 * Translates a text with its glossary terms protected, and asks again with the plain source when
 * the terms cannot be restored from the answer. The answer that results is either replaced by the
 * source or trimmed and compared with it for numbers and negation.
 */
#include "translate/translate_checked.h"

#include <algorithm>

#include "base/text.h"
#include "translate/checks/pack_checks.h"
#include "translate/glossary/term_protection.h"

namespace tavro::translate {

std::expected<CheckedTranslation, TranslationError> translate_checked(const TranslateText& translate,
                                                                      const LanguagePack& pack, std::string_view source,
                                                                      std::span<const GlossaryEntry> entries) {
  const std::vector<ProtectableTerm> terms = protectable_terms(entries, pack.written_in_target);
  const ProtectedText hidden = protect_terms(source, terms);
  CheckedTranslation result;
  std::string answer;
  bool done = false;
  // Without mappings there is nothing to restore, so the plain call below is the only one.
  if (!hidden.mappings.empty()) {
    auto first = TAVRO_TRY(translate(hidden.text, pack.source, pack.target));
    if (std::optional<std::string> restored = restore_terms(hidden, first, pack.target)) {
      answer = std::move(*restored);
      done = true;
    } else {
      result.terms_unprotected = true;
    }
  }
  if (!done) {
    auto plain = TAVRO_TRY(translate(source, pack.source, pack.target));
    answer = std::move(plain);
  }
  const std::string_view trimmed = base::trim(answer);
  // A pack without a script test rejects only empty answers. A kept source returns before the
  // number and negation checks.
  if (trimmed.empty() || (pack.written_in_target != nullptr && !pack.written_in_target(trimmed))) {
    result.text = std::string(source);
    result.source_kept = true;
    return result;
  }
  result.text = std::string(trimmed);
  result.numbers = pack_numbers_check(pack, source, result.text);
  // Added-currency findings count only when the source has numbers; other kinds stay either way.
  if (!has_numbers(source)) {
    std::erase_if(result.numbers, [](const numguard::NumberFinding& finding) {
      return finding.kind == numguard::FindingKind::AddedCurrency;
    });
  }
  result.negation_differs = negation_changed(pack, source, result.text);
  return result;
}

}  // namespace tavro::translate
