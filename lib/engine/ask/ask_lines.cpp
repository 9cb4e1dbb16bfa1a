#include "engine/ask/ask_lines.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "engine/ask/ask_picks.h"
#include "translate/text/words.h"

namespace tavro::engine {
namespace {

constexpr std::size_t kNewestLines = 8;

std::size_t first_line_with_id(std::span<const MeetingLine> lines, std::uint64_t id) {
  return static_cast<std::size_t>(std::ranges::find(lines, id, &MeetingLine::id) - lines.begin());
}

// add_item_terms: a notes item's count added to every line it cites, each cited line noted.
void add_item_terms(std::span<const MeetingLine> lines, std::span<const std::uint64_t> cited, std::uint32_t count,
                    std::vector<std::uint32_t>& scores, std::set<std::size_t>& noted) {
  for (const std::uint64_t id : cited) {
    const std::size_t at = first_line_with_id(lines, id);
    if (at == lines.size()) continue;
    scores[at] += count;
    noted.insert(at);
  }
}

}  // namespace

std::size_t ask_line_cost(const MeetingLine& line) {
  return line.heard.size() + line.translation.size() + (line.speaker ? line.speaker->size() : 0) + 8;
}

std::size_t terms_found_in(std::span<const translate::ContentWord> terms, std::string_view folded) {
  return static_cast<std::size_t>(std::ranges::count_if(terms, [&](const translate::ContentWord& term) {
    return std::ranges::any_of(term.forms,
                               [&](const std::string& form) { return folded.find(form) != std::string_view::npos; });
  }));
}

std::vector<std::size_t> ask_lines_pick(std::span<const MeetingLine> lines, const MeetingNotes& notes,
                                        std::string_view question, translate::ContentWords question_terms) {
  const std::size_t n = lines.size();
  std::size_t total = 0;
  for (const MeetingLine& line : lines) total += ask_line_cost(line);
  std::vector<std::size_t> chosen;
  if (n <= kAskLineLimit && total <= kAskCostLimit) {
    for (std::size_t at = 0; at < n; ++at) chosen.push_back(at);
    return chosen;
  }

  const std::vector<translate::ContentWord> terms =
      question_terms != nullptr ? question_terms(question) : std::vector<translate::ContentWord>();
  const auto found = [&](std::string_view text) {
    return static_cast<std::uint32_t>(terms_found_in(terms, translate::match_fold(text)));
  };
  std::vector<std::uint32_t> scores(n, 0);
  for (std::size_t at = 0; at < n; ++at) {
    const MeetingLine& line = lines[at];
    scores[at] = 2 * found(line.speaker.value_or("") + " " + line.heard + " " + line.translation);
  }
  std::set<std::size_t> noted;
  for (const NotesDecision& decision : notes.decisions) {
    add_item_terms(lines, decision.lines, found(decision.text), scores, noted);
  }
  for (const NotesAction& action : notes.actions)
    add_item_terms(lines, action.lines, found(action.task), scores, noted);
  for (std::size_t t = 0; t < notes.topics.size(); ++t) {
    const std::uint32_t count = found(notes.topics[t].title);
    if (count == 0) continue;
    const std::uint64_t from = notes.topics[t].line;
    const bool last = t + 1 == notes.topics.size();
    for (std::size_t at = 0; at < n; ++at) {
      if (lines[at].id >= from && (last || lines[at].id < notes.topics[t + 1].line)) scores[at] += count;
    }
  }

  std::vector<std::size_t> ranked = scored_line_indices(scores, 0, n);
  std::ranges::sort(ranked, [&](std::size_t a, std::size_t b) { return ask_rank_order(a, b, scores); });
  std::vector<std::size_t> candidates;
  for (const std::size_t at : ranked) {
    if (at > 0) candidates.push_back(at - 1);
    candidates.push_back(at);
    candidates.push_back(at + 1);
  }
  candidates.insert(candidates.end(), noted.begin(), noted.end());
  for (std::size_t k = 1; k <= std::min(kNewestLines, n); ++k) candidates.push_back(n - k);

  std::set<std::size_t> picked;
  std::size_t used = 0;
  for (const std::size_t at : candidates) {
    if (picked.size() == kAskLineLimit) break;
    if (at >= n || picked.contains(at)) continue;
    const std::size_t cost = ask_line_cost(lines[at]);
    if (used + cost > kAskCostLimit) continue;
    picked.insert(at);
    used += cost;
  }
  return {picked.begin(), picked.end()};
}

}  // namespace tavro::engine
