// Word segmentation of a run of Han characters: the most probable route through the words of the frequency
// list, as the jieba segmenter computes it, with candidate words of at most eight characters and the
// phrases of the phrase table counted as words where the frequency list lacks them.
//
//   segment_han("我们在北京", frequencies, phrases);   // {"我们", "在", "北京"} with those words listed
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "speech/g2p/zh/tables.h"

namespace tavro::speech {

// The longest candidate word, in characters.
inline constexpr std::size_t kLongestCandidateWord = 8;

// word_score: the score of `word` (of `characters` characters) as a word of the route, before the score of
// the route after it is added: ln(max(frequency, 1)) − `log_total` for a listed word; −`log_total` for a
// single character the list lacks and for a longer word that only the phrase table holds; nothing when it
// is no word.
std::optional<double> word_score(std::string_view word, std::size_t characters, double log_total,
                                 const FrequencyTable& frequencies, const PhraseTable& phrases);

// segment_han: the words of `run` (a run of Han characters, valid UTF-8), views into it, in order. Scored
// from the end with log_total = ln(max(total, 1)): at each position the candidate with the highest score
// plus the best score after it wins, the longer one among equal scores. Linear in the run's length.
std::vector<std::string_view> segment_han(std::string_view run, const FrequencyTable& frequencies,
                                          const PhraseTable& phrases);

}  // namespace tavro::speech
