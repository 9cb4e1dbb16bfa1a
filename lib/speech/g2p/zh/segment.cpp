/*
 * Cuts a run of Han characters into the words whose scores add up to the highest total.
 * segment_han works from the end of the run, keeping for each position the best total and the
 * length of the word that reached it, and then follows those lengths from the front. word_score
 * supplies the score of each candidate.
 */
#include "speech/g2p/zh/segment.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"

namespace tavro::speech {

std::optional<double> word_score(std::string_view word, std::size_t characters, double log_total,
                                 const FrequencyTable& frequencies, const PhraseTable& phrases) {
  if (const auto found = frequencies.words.find(word); found != frequencies.words.end()) {
    // Raising the frequency to at least 1 keeps a listed 0 from giving a logarithm of minus
    // infinity.
    return std::log(static_cast<double>(std::max<std::uint64_t>(found->second, 1))) - log_total;
  }
  if (characters == 1 || phrases.contains(word)) return 0.0 - log_total;
  return std::nullopt;
}

std::vector<std::string_view> segment_han(std::string_view run, const FrequencyTable& frequencies,
                                          const PhraseTable& phrases) {
  std::vector<std::size_t> starts;  // the byte offset of each character, then the run's end
  // The step of at least one byte guarantees that the loop ends.
  for (std::size_t at = 0; at < run.size(); at += std::max<std::size_t>(base::next_code_point(run, at).size, 1)) {
    starts.push_back(at);
  }
  const std::size_t n = starts.size();
  starts.push_back(run.size());

  const double log_total = std::log(static_cast<double>(std::max<std::uint64_t>(frequencies.total, 1)));
  // The extra last entry, 0, is the score of the empty route after the final character.
  std::vector<double> best_score(n + 1, 0.0);
  std::vector<std::size_t> best_length(n + 1, 0);
  for (std::size_t i = n; i-- > 0;) {
    std::optional<double> best;
    for (std::size_t k = 1; k <= std::min(kLongestCandidateWord, n - i); ++k) {
      const std::string_view word = run.substr(starts[i], starts[i + k] - starts[i]);
      const std::optional<double> score = word_score(word, k, log_total, frequencies, phrases);
      if (!score) continue;
      const double total = *score + best_score[i + k];
      if (!best || total >= *best) {  // lengths rise: among equal scores the longer wins
        best = total;
        best_length[i] = k;
      }
    }
    best_score[i] = *best;  // a single character always scores
  }

  std::vector<std::string_view> words;
  // Every length is at least 1, so the walk always advances.
  for (std::size_t i = 0; i < n; i += best_length[i]) {
    words.push_back(run.substr(starts[i], starts[i + best_length[i]] - starts[i]));
  }
  return words;
}

}  // namespace tavro::speech
