// The counter of a language code, and the any-language test.
#include "translate/text/negation/negation.h"

namespace tavro::translate {
NegationCounter negation_counter(std::string_view code) {
  if (code == "ko") return negation_count_ko;
  if (code == "en") return negation_count_en;
  if (code == "zh") return negation_count_zh;
  if (code == "es") return negation_count_es;
  if (code == "ja") return negation_count_ja;
  return nullptr;
}

bool mentions_negation(std::string_view text) {
  for (NegationCounter count :
       {negation_count_en, negation_count_ko, negation_count_ja, negation_count_zh, negation_count_es}) {
    const NegationCount n = count(text);
    if (n.explicit_ > 0 || n.implied > 0) return true;
  }
  return false;
}

}  // namespace tavro::translate
