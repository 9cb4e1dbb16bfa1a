/*
 * Ranks scored lines for the excerpts and finds the lines that supply words an answer used.
 * line_word_matches records positions in `words`, and RepairChoice::covered holds the same
 * positions, so a choice only fits matches made from the same span. The two repair picks read the
 * choice without changing it: the caller adds the picked id and its words before asking again, or
 * the same line comes back.
 */
#include "engine/ask/ask_picks.h"

#include <algorithm>
#include <tuple>

#include "translate/text/words.h"

namespace tavro::engine {
namespace {

std::size_t uncovered(const WordMatches& matches, const RepairChoice& choice) {
  return static_cast<std::size_t>(
      std::ranges::count_if(matches.words, [&](std::size_t word) { return !choice.covered.contains(word); }));
}

bool chosen(const RepairChoice& choice, std::uint64_t id) {
  return std::ranges::find(choice.chosen, id) != choice.chosen.end();
}

}  // namespace

bool ask_rank_order(std::size_t a, std::size_t b, std::span<const std::uint32_t> scores) {
  // An index past the end of `scores` counts as score 0, so a short span is not read out of
  // bounds.
  const std::uint32_t score_a = a < scores.size() ? scores[a] : 0;
  const std::uint32_t score_b = b < scores.size() ? scores[b] : 0;
  return std::tie(score_a, a) > std::tie(score_b, b);
}

std::vector<std::size_t> scored_line_indices(std::span<const std::uint32_t> scores, std::size_t from, std::size_t to) {
  std::vector<std::size_t> indices;
  for (std::size_t i = from; i < std::min(to, scores.size()); ++i) {
    if (scores[i] != 0) indices.push_back(i);
  }
  return indices;
}

std::vector<WordMatches> line_word_matches(std::span<const std::size_t> candidates, std::span<const MeetingLine> lines,
                                           std::span<const AnswerWord> words) {
  std::vector<WordMatches> all;
  for (const std::size_t index : candidates) {
    if (index >= lines.size()) continue;
    const MeetingLine& line = lines[index];
    const std::string text =
        translate::match_fold(line.speaker.value_or("") + " " + line.heard + "\n" + line.translation);
    WordMatches matches{.id = line.id};
    for (std::size_t w = 0; w < words.size(); ++w) {
      // One form is enough, and it may match inside a longer word: "art" is found in "start".
      const bool found = std::ranges::any_of(
          words[w].forms, [&](const std::string& form) { return text.find(form) != std::string::npos; });
      if (found) matches.words.push_back(w);
    }
    // A line without any match is kept with empty `words`; the repair picks pass over it because
    // its uncovered count is 0.
    all.push_back(std::move(matches));
  }
  return all;
}

std::optional<RepairPick> repair_next_line(std::span<const WordMatches> candidates, const RepairChoice& choice) {
  for (const WordMatches& candidate : candidates) {
    if (chosen(choice, candidate.id)) continue;
    const std::size_t count = uncovered(candidate, choice);
    if (count != 0) return RepairPick{.count = count, .id = candidate.id};
  }
  return std::nullopt;
}

RepairPick repair_best_line(std::span<const WordMatches> remaining, const RepairChoice& choice, RepairPick best) {
  for (const WordMatches& candidate : remaining) {
    if (chosen(choice, candidate.id)) continue;
    const std::size_t count = uncovered(candidate, choice);
    if (count == 0) continue;
    // On an equal count the higher id wins: from a best of (2, 5), a candidate (2, 9) replaces it
    // and (2, 4) does not.
    if (std::tie(count, candidate.id) >= std::tie(best.count, best.id)) best = {.count = count, .id = candidate.id};
  }
  return best;
}

}  // namespace tavro::engine
