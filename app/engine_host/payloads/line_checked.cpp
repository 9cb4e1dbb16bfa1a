/*
 * Rules out the lines that cannot be checked, then leaves the search for numbers to the language
 * pack of the pair.
 */
#include "engine_host/payloads/line_checked.h"

#include <optional>

#include "translate/checks/pack_checks.h"
#include "translate/packs/language_pack.h"

namespace tavro::app::engine_host {

std::vector<std::string> line_checked(const engine::Lang& pair, std::string_view source, std::string_view target,
                                      bool untranslated, bool has_error) {
  if (untranslated || has_error) return {};
  if (pair.source == pair.target) return {};
  if (pair.source.size() != 2 || pair.target.size() != 2) return {};
  // The key joins both codes, so "ko" and "en" look up "ko-en"; the order matters, as it gives the
  // direction.
  const std::optional<translate::LanguagePack> pack = translate::pack_by_code(pair.source + "-" + pair.target);
  if (!pack) return {};
  return translate::pack_numbers_shown(*pack, source, target);
}

}  // namespace tavro::app::engine_host
