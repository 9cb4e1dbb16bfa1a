/*
 * Runs the number, negation, closing-phrase, topic-shift and refusal checks with the readers,
 * counters and lists of a LanguagePack. The functions that take a pack are mostly thin forwards;
 * negation_changed makes its own decision from the pack's counts before it turns to bare_no_check.
 * has_numbers needs no pack and asks a fixed set of readers.
 */
#include "translate/checks/pack_checks.h"

#include <tuple>

#include "base/unicode.h"
#include "numguard/check.h"
#include "numguard/lang/en_source.h"
#include "numguard/lang/es_source.h"
#include "numguard/lang/han_source.h"
#include "numguard/lang/ko_source.h"
#include "numguard/shown.h"
#include "translate/checks/negation_change.h"
#include "translate/checks/refusal.h"
#include "translate/internal/chars.h"
#include "translate/text/check_words.h"
#include "translate/text/word_list.h"

namespace tavro::translate {

numguard::NumberReport pack_numbers_check(const LanguagePack& pack, std::string_view source,
                                          std::string_view translation) {
  // Both readers are dereferenced here, so the pack must have them set.
  return numguard::numbers_check(source, translation, *pack.source_numbers, *pack.target_numbers);
}

std::vector<std::string> pack_numbers_shown(const LanguagePack& pack, std::string_view source,
                                            std::string_view translation) {
  return numguard::numbers_shown(source, translation, *pack.source_numbers, *pack.target_numbers);
}

bool pack_word_match(const LanguagePack& pack, std::string_view text) {
  return word_list_match(text, pack.closing_phrases, false);
}

bool pack_word_match_start(const LanguagePack& pack, std::string_view text) {
  return word_list_match(text, pack.closing_phrases, true);
}

// Applies the same rules as the overload that takes language codes, so a change to the rules
// belongs in both.
bool negation_changed(const LanguagePack& pack, std::string_view source, std::string_view translation) {
  if (folded_alnum(source) == folded_alnum(translation)) return false;
  NegationCount s;
  NegationCount t;
  if (pack.negation_pair_check != nullptr) {
    std::tie(s, t) = pack.negation_pair_check(source, translation);
  } else {
    // A missing counter leaves its side at the default count.
    if (pack.negation_count_source != nullptr) s = pack.negation_count_source(source);
    if (pack.negation_count_target != nullptr) t = pack.negation_count_target(translation);
  }
  if (s.explicit_ > 0 && t.explicit_ == 0 && t.implied == 0) return true;
  if (s.explicit_ == 0 && t.explicit_ > 0 && s.implied == 0) return true;
  return bare_no_check(pack.source, pack.target, source, translation);
}

bool answer_usable(const LanguagePack& pack, std::string_view source, std::string_view answer) {
  // The shape test runs first, so is_refusal is not called for an empty answer.
  return answer_shape_ok(source, answer, pack.written_in_target) &&
         !is_refusal(pack.source, pack.target, source, answer);
}

bool contains_any(const LanguagePack& pack, std::string_view text) {
  const std::string lowered = base::to_lower(text);
  for (std::string_view phrase : pack.topic_shift_phrases) {
    // Plain substring search without word boundaries; the pack's phrases must be lower case, since
    // only the text is lowered.
    if (lowered.find(phrase) != std::string::npos) return true;
  }
  return false;
}

bool has_numbers(std::string_view text) {
  // The language of the text is not given, so the readers are tried in turn until one finds a
  // number or a code.
  const numguard::SourceNumberReader* readers[] = {&numguard::kEnglishSourceReader, &numguard::kKoreanSourceReader,
                                                   &numguard::kJapaneseSourceReader, &numguard::kChineseSourceReader,
                                                   &numguard::kSpanishSourceReader};
  for (const numguard::SourceNumberReader* reader : readers) {
    const numguard::NumberReading reading = reader->read_numbers(text);
    if (!reading.numbers.empty() || !reading.codes.empty()) return true;
  }
  return false;
}

}  // namespace tavro::translate
