/*
 * Runs the give-way tests against a real channel and queue, with the stop flag down unless a test
 * raises it. Commands are sent into the channel and reach the queue only when a tested function
 * drains them. They then stay there, so later checks in the same test see everything sent earlier,
 * and each new command must tip the answer by itself. The last test covers the deadline variant,
 * which needs no queue.
 */
#include "engine/translation/give_way.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/clock.h"

namespace tavro::engine {
namespace {

// A worker's queue with its channel: commands sent into the channel are what the tests drain.
class GiveWayTest : public ::testing::Test {
 protected:
  void send(Command command) { ASSERT_TRUE(tx_.send(std::move(command))); }

  base::Sender<Command> tx_;
  base::Receiver<Command> rx_;
  PendingCommands pending_;
  SharedFlag stop_ = make_flag(false);

  GiveWayTest() { std::tie(tx_, rx_) = base::unbounded_channel<Command>(); }
};

// The queue already holds NoSkip when the two sent commands are drained, so they must land behind
// it although they were sent first. The false answer also shows that all three commands are quiet.
TEST_F(GiveWayTest, TestsDrainTheChannelInArrivalOrder) {
  send(Command::GlossaryText{"a"});
  send(Command::Consent{});
  pending_.push_back(Command::NoSkip{});
  EXPECT_FALSE(queue_has_non_quiet(pending_, rx_, stop_));
  ASSERT_EQ(pending_.size(), 3u);
  EXPECT_TRUE(pending_[0].is<Command::NoSkip>());
  EXPECT_TRUE(pending_[1].is<Command::GlossaryText>());
  EXPECT_TRUE(pending_[2].is<Command::Consent>());
  EXPECT_EQ(rx_.size(), 0u);
}

TEST_F(GiveWayTest, NonQuietGivesWayToAnythingButQuietCommands) {
  send(Command::ScreenText{"slide"});
  EXPECT_FALSE(queue_has_non_quiet(pending_, rx_, stop_));
  // The quiet ScreenText is still queued, so the answer turns on this Partial alone.
  send(Command::Partial{});
  EXPECT_TRUE(queue_has_non_quiet(pending_, rx_, stop_));
}

TEST_F(GiveWayTest, DraftWorkPassesWhenAsked) {
  send(Command::Partial{});
  send(Command::Retract{});
  EXPECT_TRUE(queue_has_non_quiet(pending_, rx_, stop_, DraftWork::Counts));
  // Same queue as in the check above; only the DraftWork argument differs, so the first call
  // cannot have removed anything.
  EXPECT_FALSE(queue_has_non_quiet(pending_, rx_, stop_, DraftWork::Passes));
  // An Ask is no draft work, so it gives way even while the Partial and Retract are being passed
  // over.
  send(Command::Ask{});
  EXPECT_TRUE(queue_has_non_quiet(pending_, rx_, stop_, DraftWork::Passes));
}

TEST_F(GiveWayTest, LineWorkIsALineARetractOrADraftWithText) {
  send(Command::GlossaryText{});
  send(Command::Consent{});
  // A LineDraft without a text is not line work; the same command with a text is, as the next send
  // shows.
  send(Command::LineDraft{.line_id = 1, .text = std::nullopt});
  EXPECT_FALSE(queue_has_line_work(pending_, rx_, stop_));
  send(Command::LineDraft{.line_id = 1, .text = "we"});
  EXPECT_TRUE(queue_has_line_work(pending_, rx_, stop_));
}

TEST_F(GiveWayTest, StrictNonQuietWaitsThroughQuietCommandsOnly) {
  send(Command::GlossaryText{});
  send(Command::Consent{});
  EXPECT_FALSE(queue_has_non_quiet_in_mode(pending_, rx_, stop_, 1, DraftWork::Counts));
  send(Command::Line{});
  EXPECT_TRUE(queue_has_non_quiet_in_mode(pending_, rx_, stop_, 1, DraftWork::Counts));
}

// The answer depends on DraftWork even in mode 1: the same queued Retract is ignored with Passes
// and gives way with Counts.
TEST_F(GiveWayTest, LooseNonQuietLetsARetractPass) {
  send(Command::Retract{.line_id = 4});
  EXPECT_FALSE(queue_has_non_quiet_in_mode(pending_, rx_, stop_, 1, DraftWork::Passes));
  EXPECT_TRUE(queue_has_non_quiet_in_mode(pending_, rx_, stop_, 1, DraftWork::Counts));
}

TEST_F(GiveWayTest, LineOrEndWakesForALineAnAskOrAFinish) {
  for (auto make : std::vector<std::function<Command()>>{[] { return Command::Line{}; }, [] { return Command::Ask{}; },
                                                         [] { return Command::Finish{}; }}) {
    // Drops the command that woke the previous round, which would otherwise make the first check
    // below true at once. The channel needs no clearing, since the last call drained it.
    pending_.clear();
    send(Command::Retract{});
    EXPECT_FALSE(queue_has_line_or_end(pending_, rx_, stop_, 1));
    send(make());
    EXPECT_TRUE(queue_has_line_or_end(pending_, rx_, stop_, 1));
  }
}

// A waiting Line would give way in mode 1, but in modes 0 and 2 it goes unnoticed until the flag
// rises.
TEST_F(GiveWayTest, OtherModesWakeOnlyForTheStopFlag) {
  send(Command::Line{});
  EXPECT_FALSE(queue_has_non_quiet_in_mode(pending_, rx_, stop_, 0, DraftWork::Counts));
  EXPECT_FALSE(queue_has_line_or_end(pending_, rx_, stop_, 2));
  raise_flag(stop_);
  EXPECT_TRUE(queue_has_non_quiet_in_mode(pending_, rx_, stop_, 0, DraftWork::Counts));
  EXPECT_TRUE(queue_has_line_or_end(pending_, rx_, stop_, 2));
}

// Queue and channel are empty and the deadline is an hour away, so the flag is the only possible
// reason for each "true".
TEST_F(GiveWayTest, EveryTestGivesWayOnceTheSessionStops) {
  raise_flag(stop_);
  base::ManualClock clock;
  EXPECT_TRUE(queue_has_non_quiet(pending_, rx_, stop_));
  EXPECT_TRUE(queue_has_non_quiet(pending_, rx_, stop_, DraftWork::Passes));
  EXPECT_TRUE(queue_has_line_work(pending_, rx_, stop_));
  EXPECT_TRUE(queue_has_non_quiet_in_mode(pending_, rx_, stop_, 1, DraftWork::Counts));
  EXPECT_TRUE(queue_has_line_or_end(pending_, rx_, stop_, 1));
  EXPECT_TRUE(deadline_or_stop(stop_, clock.now() + std::chrono::hours(1), clock));
}

TEST(DeadlineOrStop, GivesWayWhenTheDeadlineComes) {
  base::ManualClock clock;
  const SharedFlag stop = make_flag(false);
  const base::SteadyTime deadline = clock.now() + std::chrono::seconds(2);
  EXPECT_FALSE(deadline_or_stop(stop, deadline, clock));
  clock.advance(std::chrono::seconds(2));
  // The clock stands exactly on the deadline, which already counts as reached.
  EXPECT_TRUE(deadline_or_stop(stop, deadline, clock));
}

}  // namespace
}  // namespace tavro::engine
