/*
 * Runs notes_pass against a keeper that returns a preset outcome and records the time and options
 * of each step. One test covers which outcomes yield notes, the other how the early flag is set
 * and that the cancel test is handed through.
 */
#include "engine/notes/notes_pass.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

// A keeper whose step answers as scripted and records what it was asked with.
class ScriptedKeeper final : public NotesKeeper {
 public:
  std::uint32_t passes = 0;
  NotesStepOutcome outcome = NotesStepAnswer{};
  LiveNotes current{.summary = {.text = "We ship on Friday.", .first_line = 1, .last_line = 4},
                    .topics = {{.text = "Release", .lines = {1, 2}}}};
  std::vector<NotesStepOptions> asked;
  std::vector<base::SteadyTime> at;

  std::uint32_t passes_done() const override { return passes; }
  NotesStepOutcome notes_step(base::SteadyTime now, const NotesStepOptions& options) override {
    asked.push_back(options);
    at.push_back(now);
    return outcome;
  }
  LiveNotes notes() const override { return current; }
};

TEST(NotesPassTest, OnlyAnAnswerWithAChangeGivesTheNotes) {
  struct Case {
    const char* what;
    NotesStepOutcome outcome;
    bool notes;
  };
  const Case cases[] = {
      {"cancelled", NotesStepCancelled{}, false},
      {"answered without a change", NotesStepAnswer{.changed = false, .texts = {"no change"}}, false},
      {"answered with a change", NotesStepAnswer{.changed = true, .texts = {"summary"}}, true},
  };
  // Each case gets its own keeper, so the recorded calls belong to that case alone.
  for (const Case& c : cases) {
    base::ManualClock clock;
    ScriptedKeeper keeper;
    keeper.outcome = c.outcome;
    const std::optional<LiveNotes> notes = notes_pass(keeper, {}, clock);
    // Asserted rather than expected, because at[0] below needs an entry.
    ASSERT_EQ(keeper.at.size(), 1u) << c.what;
    EXPECT_EQ(keeper.at[0], clock.now()) << c.what;
    EXPECT_EQ(notes.has_value(), c.notes) << c.what;
    if (notes) {
      EXPECT_EQ(*notes, keeper.current) << c.what;
    }
  }
}

TEST(NotesPassTest, TheFirstThreePassesAreEarlyOnes) {
  struct Case {
    std::uint32_t done;
    bool early;
  };
  // The cases lie on both sides of the limit: with 2 done the coming pass is the third and still
  // early, with 3 done it is the fourth and not.
  const Case cases[] = {{0, true}, {2, true}, {3, false}, {10, false}};
  for (const Case& c : cases) {
    base::ManualClock clock;
    ScriptedKeeper keeper;
    keeper.passes = c.done;
    // The options carry the opposite of the expected early_pass, so the check passes only when
    // notes_pass sets the flag itself. The cancel lambda sets this variable, which shows that the
    // very same test was called.
    bool asked_to_give_way = false;
    (void)notes_pass(keeper, {.early_pass = !c.early, .cancel = [&] { return asked_to_give_way = true; }}, clock);
    ASSERT_EQ(keeper.asked.size(), 1u);
    EXPECT_EQ(keeper.asked[0].early_pass, c.early) << c.done;
    ASSERT_TRUE(keeper.asked[0].cancel) << c.done;  // the caller's cancel test reaches the step
    EXPECT_TRUE(keeper.asked[0].cancel());
    EXPECT_TRUE(asked_to_give_way);
  }
}

}  // namespace
}  // namespace tavro::engine
