// Negation counts: one counter per language counts the negations a text states outright (`explicit_`) and the
// negative meaning carried by words that the counter does not count as a negation (`implied`: Korean 변함없이,
// English "unless", tag questions, Spanish "sin" ...), so that a translation may render a negation by such
// a word without being flagged. Words that only look negative (안녕, 不好意思, すみません, sin embargo)
// are not counted. For English and Korean, which say the same negation in very different ways, a pair
// refines the two counts. The counters do not parse; they look for negative words, particles and endings.
// Whether a translation changed a negation is the check of "translate/checks/negation_change.h".
//
//   NegationCount en = negation_count_en("We are not shipping on Friday.");  // {1, 0}
//
// Pure functions over UTF-8 with no state and no failure; any thread may call them at the same time.
#pragma once

#include <string_view>
#include <utility>

namespace tavro::translate {

// NegationCount: what a counter found in one text.
struct NegationCount {
  unsigned explicit_ = 0;  // negations stated outright (`explicit` is a C++ keyword)
  unsigned implied = 0;    // negative meaning carried by a word or construction, and the pair checks' moves

  friend bool operator==(const NegationCount&, const NegationCount&) = default;
};

// The counters, one per language. Lower-casing is the full Unicode mapping; "’" counts as "'" in English.
NegationCount negation_count_ko(std::string_view text);
NegationCount negation_count_en(std::string_view text);
NegationCount negation_count_zh(std::string_view text);
NegationCount negation_count_es(std::string_view text);
NegationCount negation_count_ja(std::string_view text);

// NegationCounter: the signature of the counters above.
using NegationCounter = NegationCount (*)(std::string_view text);

// negation_counter: the counter of the language code "ko", "en", "zh", "es" or "ja"; nullptr for any other
// code.
NegationCounter negation_counter(std::string_view code);

// negation_pair_en_ko: the counts of an English text and of a Korean text, refined against each other
// (a Korean lexical negation rendered by "unchanged" or "constantly", "no objection" against 이의 없다,
// "instead of" against -지 말고, "not ... until" against -야 ...). Returns (English count, Korean count).
std::pair<NegationCount, NegationCount> negation_pair_en_ko(std::string_view english, std::string_view korean);

// negation_pair_ko_en: negation_pair_en_ko(english, korean) with the halves swapped: (Korean, English).
std::pair<NegationCount, NegationCount> negation_pair_ko_en(std::string_view korean, std::string_view english);

// mentions_negation: true when any of the English, Korean, Japanese, Chinese and Spanish counters (in this
// order) finds an explicit or an implied negation in `text`; false for an empty text.
bool mentions_negation(std::string_view text);

}  // namespace tavro::translate
