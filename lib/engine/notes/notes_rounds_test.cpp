// The rounds on a scripted model function: when a round is due on the manual clock, what it asks, how a
// stopped, failed or unreadable round keeps or gives up its lines, the final update's bound, and pruning.
#include "engine/notes/notes_rounds.h"

#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/notes/summary_shortening.h"
#include "translate/packs/language_pack.h"

namespace tavro::engine {
namespace {

using std::chrono::seconds;

// A fixed point in time, so the ages in these tests do not depend on the real clock.
const base::SteadyTime kRoundsStart = base::SteadyTime{} + std::chrono::hours(1);

// ScriptedModel: answers in turn (the last repeats); an empty optional stops the round, a string starting
// with "error:" fails it. Each request is kept.
struct ScriptedModel {
  // The default is a readable answer with nothing in it.
  std::vector<std::optional<std::string>> answers = {std::string("{}")};
  std::vector<std::pair<std::string, std::string>> asked;
  // Kept as a member because NotesModel holds a reference to its pack; the lambda also captures
  // this, so the script must outlive the models it gives out.
  translate::LanguagePack pack = *translate::pack_by_code("ko-en");

  NotesModel model() {
    return NotesModel{.pack = pack,
                      .ask = [this](std::string_view instruction, std::string_view request, std::int32_t,
                                    const StopCheck&) -> PlainOutcome {
                        // Recorded before an answer is picked, so stopped and failed requests
                        // count too. The views are copied since they may not outlive the call.
                        asked.emplace_back(std::string(instruction), std::string(request));
                        // The index stops at the last answer; the list must not be empty, or the
                        // size minus one would wrap around.
                        const auto& answer = answers.at(std::min(asked.size() - 1, answers.size() - 1));
                        if (!answer) return std::optional<std::string>();
                        if (answer->starts_with("error:")) {
                          // Drops the six characters of "error:" and keeps the rest as the
                          // message.
                          return std::unexpected(translate::TranslationError::request(answer->substr(6)));
                        }
                        return answer;
                      }};
  }
};

void push_lines(NotesKeeper& keeper, std::uint64_t first, std::uint64_t last, base::SteadyTime at) {
  // Both ends are included, and all the lines share one queue time and carry no cue.
  for (std::uint64_t id = first; id <= last; ++id) {
    notes_push_line(keeper, {.heard = "line " + std::to_string(id), .id = id}, false, at);
  }
}

TEST(NotesDue, TheRulesOnTheManualClock) {
  struct Case {
    const char* what;
    std::vector<int> queued_at;  // seconds after kRoundsStart, oldest first
    bool cue;
    std::optional<int> last_round;
    std::optional<int> retry;
    int now;
    bool due;
  };
  // The cases sit on both sides of each limit. In the cue pair the newest line is 3 s and then 4 s
  // old, too young for the pause rule; at 20 s the round is due all the same, because the cue rule
  // is tested first. With the retry time at 60 and now at 60, the wait is over.
  const std::vector<Case> cases = {
      {"no line", {}, true, std::nullopt, std::nullopt, 500, false},
      {"one line 30 s old", {0}, false, std::nullopt, std::nullopt, 30, true},
      {"one line 29 s old", {0}, false, std::nullopt, std::nullopt, 29, false},
      {"cue, last round 19 s back", {8, 16}, true, 0, std::nullopt, 19, false},
      {"cue, last round 20 s back", {8, 16}, true, 0, std::nullopt, 20, true},
      {"cue before any round", {0, 0}, true, std::nullopt, std::nullopt, 0, true},
      {"cue with one line only", {0}, true, std::nullopt, std::nullopt, 1, false},
      {"oldest 60 s old, newest 1 s", {0, 59}, false, std::nullopt, std::nullopt, 60, true},
      {"oldest 60 s old, retry ahead", {0, 59}, false, std::nullopt, 61, 60, false},
      {"retry reached", {0, 20}, false, std::nullopt, 60, 60, true},
      {"30 s old but speech goes on", {0, 25}, false, std::nullopt, std::nullopt, 31, false},
      {"a reading after now counts 0", {40}, false, std::nullopt, std::nullopt, 30, false},
  };
  for (const Case& c : cases) {
    NotesKeeper keeper = notes_keeper_new(kTranslatorNotes);
    for (std::size_t i = 0; i < c.queued_at.size(); ++i) {
      notes_push_line(keeper, {.heard = "x", .id = i + 1}, false, kRoundsStart + seconds(c.queued_at[i]));
    }
    // Set directly rather than through a pushed line, so a cue can also be tried with an empty
    // queue.
    keeper.cue = c.cue;
    if (c.last_round) keeper.last_round = kRoundsStart + seconds(*c.last_round);
    if (c.retry) keeper.retry_not_before = kRoundsStart + seconds(*c.retry);
    EXPECT_EQ(notes_due(keeper, kRoundsStart + seconds(c.now)), c.due) << c.what;
  }
}

TEST(NotesRequest, GoldenTexts) {
  const translate::LanguagePack pack = *translate::pack_by_code("en-ko");
  NotesKeeper keeper = notes_keeper_new(kTranslatorNotes);
  // The translation equals the heard text, so the request shows this line once, without a bar.
  notes_push_line(keeper, {.heard = "Hello all", .translation = "Hello all", .id = 3}, false, kRoundsStart);
  notes_push_line(keeper, {.heard = "Moving on, the budget", .translation = "다음은 예산", .speaker = "Ana", .id = 4},
                  true, kRoundsStart);

  // Names made up of white space alone add no label, which leaves the instruction equal to the
  // prompt.
  NotesRequest bare = notes_request(keeper, pack, " \n\t");
  EXPECT_EQ(bare.used, 2u);
  EXPECT_EQ(bare.instruction, pack.notes_prompt);
  EXPECT_EQ(bare.request,
            "Summary so far: (none)\nCurrent topic: (none)\n\nNew lines:\n"
            "[3] Hello all\n"
            "[4] Ana: Moving on, the budget | 다음은 예산\n"
            "\nMaybe opening a topic: 4\n");

  keeper.open_part = SummaryPart{.text = "우리는 인사했다.", .first_line = 1, .last_line = 2};
  // With two topics, the request names the last one as current.
  keeper.notes.topics = {{.title = "인사", .line = 1}, {.title = "예산", .line = 2}};
  keeper.batch_override = 1;
  NotesRequest named = notes_request(keeper, pack, "  Ana (아나), Q3  ");
  EXPECT_EQ(named.used, 1u);
  EXPECT_EQ(named.instruction, std::string(pack.notes_prompt) + "\n\nNames and terms: Ana (아나), Q3");
  EXPECT_EQ(named.request, "Summary so far: 우리는 인사했다.\nCurrent topic: 예산\n\nNew lines:\n[3] Hello all\n");
}

TEST(NotesStep, StoppedRoundsShrinkTheBatchAndKeepTheLines) {
  ScriptedModel scripted;
  // Every request is stopped.
  scripted.answers = {std::nullopt};
  NotesKeeper keeper = notes_keeper_new(kTranslatorNotes);
  push_lines(keeper, 1, 30, kRoundsStart);
  // Set beforehand to show that stops leave the failure count alone.
  keeper.failures = 1;
  std::vector<std::size_t> overrides;
  for (int i = 0; i < 4; ++i) {
    const NotesStepResult step = notes_step(keeper, scripted.model(), "", kRoundsStart + seconds(i), {});
    ASSERT_TRUE(step.has_value());
    // A stop is a value holding nothing, not an error.
    EXPECT_FALSE(step->has_value());
    ASSERT_TRUE(keeper.batch_override);
    overrides.push_back(*keeper.batch_override);
  }
  // 24 halves to 12, then 6; half of 6 would be 3, so the floor of 4 takes over and stays.
  EXPECT_EQ(overrides, (std::vector<std::size_t>{12, 6, 4, 4}));
  EXPECT_EQ(keeper.pending.size(), 30u);
  EXPECT_EQ(keeper.stops, 4u);
  EXPECT_EQ(keeper.failures, 1u) << "a stop is no failure and resets none";
  // The last stop came at second 3, and each stop sets the retry 3 s after itself.
  EXPECT_EQ(keeper.retry_not_before, kRoundsStart + seconds(3 + 3));
  ASSERT_EQ(scripted.asked.size(), 4u);
  EXPECT_THAT(scripted.asked[3].second, ::testing::HasSubstr("[4] line 4\n"));
  EXPECT_THAT(scripted.asked[3].second, ::testing::Not(::testing::HasSubstr("[5]")));
}

TEST(NotesStep, TheFirstFailureWaitsAndTheSecondGivesTheRoundsLinesUp) {
  struct Case {
    const char* what;
    std::string answer;
    base::Duration first_wait;
    bool error;
  };
  // Both kinds count as failures, but an unreadable answer comes back as a value rather than an
  // error and waits 3 s instead of 15.
  const std::vector<Case> cases = {
      {"failed request", "error:server down", seconds(15), true},
      {"unreadable answer", "no object here", seconds(3), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedModel scripted;
    scripted.answers = {c.answer};
    NotesKeeper keeper = notes_keeper_new(kTranslatorNotes);
    push_lines(keeper, 1, 30, kRoundsStart);
    NotesStepResult first = notes_step(keeper, scripted.model(), "", kRoundsStart, {});
    EXPECT_EQ(first.has_value(), !c.error);
    EXPECT_EQ(keeper.pending.size(), 30u);
    EXPECT_EQ(keeper.failures, 1u);
    EXPECT_EQ(keeper.retry_not_before, kRoundsStart + c.first_wait);

    // 20 s lies beyond both waits. The step is called directly, without notes_due, which is where
    // the retry time is checked.
    NotesStepResult second = notes_step(keeper, scripted.model(), "", kRoundsStart + seconds(20), {});
    EXPECT_EQ(second.has_value(), !c.error);
    EXPECT_EQ(keeper.pending.size(), 6u) << "exactly the 24 lines the request carried";
    EXPECT_EQ(keeper.failures, 0u);
    EXPECT_EQ(keeper.stops, 0u);
    EXPECT_EQ(keeper.retry_not_before, std::nullopt);
  }
}

TEST(NotesUpdate, FiftyLinesInBatchesOf24TakeAtMostSixRoundsAndTheRestIsDropped) {
  struct Case {
    std::string answer;
    std::size_t rounds;
  };
  // Unreadable answers keep a round's lines once, then give them up: 6 rounds; readable ones take 3.
  for (const Case& c : {Case{"garbled", 6}, Case{"{}", 3}}) {
    ScriptedModel scripted;
    scripted.answers = {c.answer};
    NotesKeeper keeper = notes_keeper_new(kTranslatorNotes);
    push_lines(keeper, 1, 50, kRoundsStart);
    // A size left over from a stopped round; the update must go back to full batches.
    keeper.batch_override = 4;  // cleared first
    base::ManualClock clock;
    (void)notes_update(keeper, scripted.model(), "", {}, clock);
    // 50 lines make batches of 24, 24 and 2. Readable answers need one request for each,
    // unreadable ones two.
    EXPECT_EQ(scripted.asked.size(), c.rounds) << c.answer;
    EXPECT_TRUE(keeper.pending.empty());
  }

  // A failed request ends the update early; the waiting lines are dropped.
  ScriptedModel failing;
  failing.answers = {std::string("error:down")};
  NotesKeeper keeper = notes_keeper_new(kTranslatorNotes);
  push_lines(keeper, 1, 50, kRoundsStart);
  base::ManualClock clock;
  (void)notes_update(keeper, failing.model(), "", {}, clock);
  // The first failure would keep its lines for a retry, but the update breaks off there and drops
  // all 50.
  EXPECT_EQ(failing.asked.size(), 1u);
  EXPECT_TRUE(keeper.pending.empty());
}

TEST(NotesUpdate, ClosesTheOpenPartAndShortensItWhenLong) {
  ScriptedModel scripted;
  scripted.answers = {std::string(R"({"summary": "Budget cut."})")};
  NotesKeeper keeper = notes_keeper_new(kTranslatorNotes);
  // No lines are pending, so no round runs; closing this part queues a shortening, and that makes
  // the one request.
  keeper.open_part =
      SummaryPart{.text = "Budget talk. Budget cut. More talk. Even more talk.", .first_line = 1, .last_line = 9};
  base::ManualClock clock;
  const MeetingNotes notes = notes_update(keeper, scripted.model(), "", {}, clock);
  ASSERT_EQ(scripted.asked.size(), 1u);
  EXPECT_EQ(scripted.asked[0].first, kShortenInstruction);
  ASSERT_TRUE(notes.summary);
  // The shortened text is one of the part's own sentences.
  EXPECT_EQ(notes.summary->text, "Budget cut.");
  EXPECT_EQ(keeper.open_part, std::nullopt);
}

// topics_with: topics at `lines`, heard ids 1..`heard`, and one decision citing each line of `cited`.
NotesKeeper topics_with(const std::vector<std::uint64_t>& lines, std::uint64_t heard,
                        const std::vector<std::uint64_t>& cited) {
  NotesKeeper keeper = notes_keeper_new(kTranslatorNotes);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    keeper.notes.topics.push_back({.title = "T" + std::to_string(i), .line = lines[i]});
  }
  for (std::uint64_t id = 1; id <= heard; ++id) keeper.heard_ids.push_back(id);
  for (const std::uint64_t line : cited) {
    // The topic is derived from the cited line in the same way as in pruning, so the keeper starts
    // out consistent.
    keeper.notes.decisions.push_back(
        {.topic = item_topic(keeper.notes.topics, {line}), .text = "d" + std::to_string(line), .lines = {line}});
  }
  return keeper;
}

TEST(TopicsPrune, ASmallUnreferencedTopicFallsToTheOneBefore) {
  NotesKeeper keeper = topics_with({1, 10}, 14, {3});
  keeper.notes.actions.push_back({.topic = std::nullopt, .task = "t", .lines = {12}});
  topics_prune(keeper);
  ASSERT_EQ(keeper.notes.topics.size(), 1u);
  EXPECT_EQ(keeper.notes.topics[0].title, "T0");
  EXPECT_EQ(keeper.notes.actions[0].topic, 0u) << "its lines fall to the first topic";

  NotesKeeper referenced = topics_with({1, 10}, 14, {3, 11});
  topics_prune(referenced);
  EXPECT_EQ(referenced.notes.topics.size(), 2u);
}

TEST(TopicsPrune, AtMostTwelveTopicsStayTheSmallestGoFirst) {
  // 14 referenced topics of 20 lines each but two: topic 5 spans 25 lines and topic 9 spans 21, so the
  // smallest are the 20-line ones, earliest first.
  std::vector<std::uint64_t> lines;
  // Each topic's first line is cited, so none is unreferenced and just the limit of twelve can
  // remove one.
  std::vector<std::uint64_t> cited;
  std::uint64_t at = 1;
  for (int i = 0; i < 14; ++i) {
    lines.push_back(at);
    cited.push_back(at);
    at += i == 5 ? 25 : i == 9 ? 21 : 20;
  }
  // After the loop, at is one past the last line: 12 × 20 + 25 + 21 = 286 lines are heard.
  NotesKeeper keeper = topics_with(lines, at - 1, cited);
  topics_prune(keeper);
  ASSERT_EQ(keeper.notes.topics.size(), 12u);
  EXPECT_EQ(keeper.notes.topics[0].title, "T0");
  // T1 and T2 tie with the other 20-line topics and go as the earliest; at twelve the pruning
  // ends, with T3 moved up to index 1.
  EXPECT_EQ(keeper.notes.topics[1].title, "T3") << "T1 and T2 went, and their items fell to T0";
  EXPECT_EQ(keeper.notes.decisions[1].topic, 0u);
  EXPECT_EQ(keeper.notes.decisions[2].topic, 0u);
  // This decision cites the first line of T3, so its topic index drops from 3 to 1.
  EXPECT_EQ(keeper.notes.decisions[3].topic, 1u);
}

}  // namespace
}  // namespace tavro::engine
