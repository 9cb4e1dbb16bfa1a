// The picks of the meeting questions path: the order scored lines are considered in when the excerpts are
// chosen, and, when an answer says words its cited lines do not hold, the lines that hold the most of them.
//
//   std::ranges::sort(order, [&](std::size_t a, std::size_t b) { return ask_rank_order(a, b, scores); });
//   auto matches = line_word_matches(candidates, lines, words);
//   auto next = repair_next_line(matches, choice);
//
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/notes/notes_keeper.h"

namespace tavro::engine {

// AnswerWord: one word of an answer with the forms it is searched by (match_fold outputs).
struct AnswerWord {
  std::vector<std::string> forms;
};

// WordMatches: a line's id and the positions (ascending) of the answer words it holds.
struct WordMatches {
  std::uint64_t id = 0;
  std::vector<std::size_t> words;
  friend bool operator==(const WordMatches&, const WordMatches&) = default;
};

// RepairChoice: the lines chosen so far and the answer-word positions they cover.
struct RepairChoice {
  std::vector<std::uint64_t> chosen;
  std::set<std::size_t> covered;
};

// RepairPick: a candidate's id and how many uncovered answer words it holds.
struct RepairPick {
  std::size_t count = 0;
  std::uint64_t id = 0;
  friend bool operator==(const RepairPick&, const RepairPick&) = default;
};

// ask_rank_order: whether line `a` comes before line `b`: the higher score, then the later line.
bool ask_rank_order(std::size_t a, std::size_t b, std::span<const std::uint32_t> scores);

// scored_line_indices: the indices in [from, to) whose score is not zero, ascending.
std::vector<std::size_t> scored_line_indices(std::span<const std::uint32_t> scores, std::size_t from, std::size_t to);

// line_word_matches: for each candidate index below the number of lines, in order, the answer words whose
// forms occur in the line's folded (match_fold) "speaker heard\ntranslation" (an empty speaker leaves the leading
// space).
std::vector<WordMatches> line_word_matches(std::span<const std::size_t> candidates, std::span<const MeetingLine> lines,
                                           std::span<const AnswerWord> words);

// repair_next_line: the first candidate not yet chosen that holds an uncovered word, with how many; or none.
std::optional<RepairPick> repair_next_line(std::span<const WordMatches> candidates, const RepairChoice& choice);

// repair_best_line: the largest (uncovered count, id) among `best` and the candidates not chosen that hold an
// uncovered word.
RepairPick repair_best_line(std::span<const WordMatches> remaining, const RepairChoice& choice, RepairPick best);

}  // namespace tavro::engine
