#include "translate/translation_finish.h"

#include "translate/checks/gloss.h"
#include "translate/checks/pack_checks.h"
#include "translate/checks/refusal.h"

namespace tavro::translate {

LineTranslation translation_finish(const LanguagePack& pack, std::string_view source, std::string_view answer) {
  if (is_refusal(pack.source, pack.target, source, answer)) return {std::string(source), {}, true};
  LineTranslation result;
  result.text = gloss_or_keep(source, answer);
  result.numbers = pack_numbers_check(pack, source, result.text);
  return result;
}

}  // namespace tavro::translate
