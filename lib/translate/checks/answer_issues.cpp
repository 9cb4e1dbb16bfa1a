/*
 * Collects what a translation lost by running the name, number, negation and hedge checks one
 * after the other. Each check appends to the same list, so the order of the blocks is the order of
 * the issues that callers receive.
 */
#include "translate/checks/answer_issues.h"

#include "base/unicode.h"
#include "translate/checks/hedge.h"
#include "translate/checks/pack_checks.h"
#include "translate/internal/chars.h"

namespace tavro::translate {

bool name_missing(std::span<const std::string> forms, std::string_view translation) {
  if (forms.empty()) return false;
  const std::string folded = base::to_lower(translation);
  for (const std::string& form : forms) {
    const std::string wanted = base::to_lower(form);
    // An empty form is skipped because find would match it in any text and hide a missing name.
    // The substring test lets 민수 match inside 민수가, where a particle is attached.
    if (!wanted.empty() && folded.find(wanted) != std::string::npos) return false;
  }
  return true;
}

std::vector<TranslationIssue> translation_issues(const LanguagePack& pack, std::string_view source,
                                                 std::string_view translation,
                                                 std::span<const std::vector<std::string>> names) {
  std::vector<TranslationIssue> issues;
  for (const std::vector<std::string>& forms : names) {
    // front() is valid here because name_missing returns false for a name without forms.
    if (name_missing(forms, translation)) issues.push_back({TranslationIssue::Kind::MissingName, forms.front()});
  }
  for (numguard::NumberFinding& finding : pack_numbers_check(pack, source, translation)) {
    issues.push_back({TranslationIssue::Kind::Number, std::move(finding.text)});
  }
  if (negation_changed(pack, source, translation)) issues.push_back({TranslationIssue::Kind::Negation, {}});
  const HedgeCount said = has_hedge(pack.source, source);
  const HedgeCount kept = has_hedge(pack.target, translation);
  // Soft hedges count only on the translation's side: a source with nothing but soft hedges raises
  // no issue, while one soft hedge in the translation is enough to prevent it.
  if (said.hedges > 0 && kept.hedges == 0 && kept.soft_hedges == 0) {
    issues.push_back({TranslationIssue::Kind::Condition, {}});
  }
  return issues;
}

}  // namespace tavro::translate
