// The choice of lines: the whole meeting while it fits, and otherwise the order of the candidates and the
// fill that skips what does not fit. Lines of cost 2000 leave room for four.
#include "engine/ask/ask_lines.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "translate/text/content_words.h"

namespace tavro::engine {
namespace {

using Positions = std::vector<std::size_t>;

// filler_lines: `n` lines with ids 0, 2, 4, ... costing `cost` each; `budget` at the start of those in `budget_at`.
std::vector<MeetingLine> filler_lines(std::size_t n, std::size_t cost, const Positions& budget_at = {}) {
  std::vector<MeetingLine> lines;
  for (std::size_t at = 0; at < n; ++at) {
    const bool said = std::ranges::find(budget_at, at) != budget_at.end();
    std::string heard = said ? "budget " : "";
    heard += std::string(cost - 8 - heard.size(), 'x');
    lines.push_back({.heard = std::move(heard), .id = 2 * at});
  }
  return lines;
}

Positions pick(const std::vector<MeetingLine>& lines, const MeetingNotes& notes = {},
               std::string_view question = "What about the budget?") {
  return ask_lines_pick(lines, notes, question, translate::content_words_en);
}

TEST(AskLineCost, CountsTheBytesOfEveryTextAndEight) {
  EXPECT_EQ(ask_line_cost({.heard = "예산", .translation = "budget", .speaker = "Mina"}), 6u + 6u + 4u + 8u);
  EXPECT_EQ(ask_line_cost({}), 8u);
}

TEST(AskLinesPick, TheWholeMeetingWhileItFits) {
  // 48 lines of 187.5 on average: 24 of 187 and 24 of 188 cost exactly 9000.
  std::vector<MeetingLine> lines;
  for (std::size_t at = 0; at < 48; ++at) lines.push_back({.heard = std::string(at < 24 ? 179 : 180, 'a'), .id = at});
  EXPECT_EQ(pick(lines).size(), 48u);
  EXPECT_EQ(pick(lines).back(), 47u);

  // One line more is ranked even though all of it would fit the budget: no term, no notes, the last 8.
  const std::vector<MeetingLine> short_lines = filler_lines(49, 20);
  EXPECT_EQ(pick(short_lines), (Positions{41, 42, 43, 44, 45, 46, 47, 48}));
  EXPECT_TRUE(pick({}).empty());
}

TEST(AskLinesPick, ALineAboveTheBudgetIsNeverChosen) {
  EXPECT_TRUE(pick(filler_lines(1, 9001)).empty());
  // The newest line does not fit; the fill goes on to the older ones.
  std::vector<MeetingLine> lines = filler_lines(10, 2000);
  lines.back().heard = std::string(9500, 'x');
  EXPECT_EQ(pick(lines), (Positions{5, 6, 7, 8}));
}

TEST(AskLinesPick, TheOrderOfTheCandidates) {
  struct Case {
    const char* what;
    Positions budget_at;
    MeetingNotes notes;
    Positions chosen;
  };
  const Case cases[] = {
      {"no term found and no notes items: the newest lines", {}, {}, {16, 17, 18, 19}},
      {"a scored line with its neighbours, then the newest", {10}, {}, {9, 10, 11, 19}},
      {"equal scores: the later line and its neighbours first", {5, 12}, {}, {4, 11, 12, 13}},
      {"a line a decision cites comes after the scored lines and before the newest",
       {10},
       {.decisions = {{.text = "Hiring waits", .lines = {4}}}},
       {2, 9, 10, 11}},
      {"a decision's terms score the lines it cites",
       {},
       {.decisions = {{.text = "Hiring waits", .lines = {30}}, {.text = "The budget stays", .lines = {4}}}},
       {1, 2, 3, 15}},
      {"the neighbour past the newest line is skipped and the fill goes on", {19}, {}, {16, 17, 18, 19}},
      {"a topic beginning at an absent id scores the lines up to the next topic",
       {},
       {.topics = {{.title = "Budget", .line = 5}, {.title = "Hiring", .line = 11}}},
       {3, 4, 5, 6}},
  };
  for (const Case& c : cases) EXPECT_EQ(pick(filler_lines(20, 2000, c.budget_at), c.notes), c.chosen) << c.what;
}

}  // namespace
}  // namespace tavro::engine
