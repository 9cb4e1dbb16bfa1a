#include "engine/translation/command_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "base/clock.h"

namespace tavro::engine {
namespace {

// A worker's queue with its channel: commands sent into the channel are what the tests drain.
class QueueTest : public ::testing::Test {
 protected:
  void send(Command command) { ASSERT_TRUE(tx_.send(std::move(command))); }

  base::Sender<Command> tx_;
  base::Receiver<Command> rx_;
  PendingCommands pending_;
  SharedFlag stop_ = make_flag(false);

  QueueTest() { std::tie(tx_, rx_) = base::unbounded_channel<Command>(); }
};

TEST_F(QueueTest, TestsDrainTheChannelInArrivalOrder) {
  send(Command::GlossaryText{"a"});
  send(Command::Consent{});
  pending_.push_back(Command::NoSkip{});
  EXPECT_FALSE(queue_all_quiet(pending_, rx_, stop_));
  ASSERT_EQ(pending_.size(), 3u);
  EXPECT_TRUE(pending_[0].is<Command::NoSkip>());
  EXPECT_TRUE(pending_[1].is<Command::GlossaryText>());
  EXPECT_TRUE(pending_[2].is<Command::Consent>());
  EXPECT_EQ(rx_.size(), 0u);
}

TEST_F(QueueTest, AllQuietGivesWayToAnythingElse) {
  send(Command::ScreenText{"slide"});
  EXPECT_FALSE(queue_all_quiet(pending_, rx_, stop_));
  send(Command::Partial{});
  EXPECT_TRUE(queue_all_quiet(pending_, rx_, stop_));
}

TEST_F(QueueTest, OnlyQuietLetsDraftWorkPassInItsSecondMode) {
  send(Command::Partial{});
  send(Command::Retract{});
  EXPECT_TRUE(queue_only_quiet(pending_, rx_, stop_, false));
  EXPECT_FALSE(queue_only_quiet(pending_, rx_, stop_, true));
  send(Command::Ask{});
  EXPECT_TRUE(queue_only_quiet(pending_, rx_, stop_, true));
}

TEST_F(QueueTest, LineWorkIsALineARetractOrADraftWithText) {
  send(Command::GlossaryText{});
  send(Command::Consent{});
  send(Command::LineDraft{.line_id = 1, .text = std::nullopt});
  EXPECT_FALSE(queue_has_line_work(pending_, rx_, stop_));
  send(Command::LineDraft{.line_id = 1, .text = "we"});
  EXPECT_TRUE(queue_has_line_work(pending_, rx_, stop_));
}

TEST_F(QueueTest, StrictNonQuietWaitsThroughQuietCommandsOnly) {
  send(Command::GlossaryText{});
  send(Command::Consent{});
  EXPECT_FALSE(queue_has_non_quiet(pending_, rx_, stop_, 1, true));
  send(Command::Line{});
  EXPECT_TRUE(queue_has_non_quiet(pending_, rx_, stop_, 1, true));
}

TEST_F(QueueTest, LooseNonQuietLetsARetractPass) {
  send(Command::Retract{.line_id = 4});
  EXPECT_FALSE(queue_has_non_quiet(pending_, rx_, stop_, 1, false));
  EXPECT_TRUE(queue_has_non_quiet(pending_, rx_, stop_, 1, true));
}

TEST_F(QueueTest, LineOrEndWakesForALineAnAskOrAFinish) {
  for (auto make : std::vector<std::function<Command()>>{[] { return Command::Line{}; },
                                                         [] { return Command::Ask{}; },
                                                         [] { return Command::Finish{}; }}) {
    pending_.clear();
    send(Command::Retract{});
    EXPECT_FALSE(queue_has_line_or_end(pending_, rx_, stop_, 1));
    send(make());
    EXPECT_TRUE(queue_has_line_or_end(pending_, rx_, stop_, 1));
  }
}

TEST_F(QueueTest, OtherModesWakeOnlyForTheStopFlag) {
  send(Command::Line{});
  EXPECT_FALSE(queue_has_non_quiet(pending_, rx_, stop_, 0, true));
  EXPECT_FALSE(queue_has_line_or_end(pending_, rx_, stop_, 2));
  raise_flag(stop_);
  EXPECT_TRUE(queue_has_non_quiet(pending_, rx_, stop_, 0, true));
  EXPECT_TRUE(queue_has_line_or_end(pending_, rx_, stop_, 2));
}

TEST_F(QueueTest, EveryTestGivesWayOnceTheSessionStops) {
  raise_flag(stop_);
  base::ManualClock clock;
  EXPECT_TRUE(queue_all_quiet(pending_, rx_, stop_));
  EXPECT_TRUE(queue_only_quiet(pending_, rx_, stop_, true));
  EXPECT_TRUE(queue_has_line_work(pending_, rx_, stop_));
  EXPECT_TRUE(queue_has_non_quiet(pending_, rx_, stop_, 1, true));
  EXPECT_TRUE(queue_has_line_or_end(pending_, rx_, stop_, 1));
  EXPECT_TRUE(deadline_or_stop(stop_, clock.now() + std::chrono::hours(1), clock));
}

TEST(DeadlineOrStop, GivesWayWhenTheDeadlineComes) {
  base::ManualClock clock;
  const SharedFlag stop = make_flag(false);
  const base::SteadyTime deadline = clock.now() + std::chrono::seconds(2);
  EXPECT_FALSE(deadline_or_stop(stop, deadline, clock));
  EXPECT_FALSE(deadline_or_stop(deadline, stop, clock));
  clock.advance(std::chrono::seconds(2));
  EXPECT_TRUE(deadline_or_stop(stop, deadline, clock));
  EXPECT_TRUE(deadline_or_stop(deadline, stop, clock));
}

}  // namespace
}  // namespace tavro::engine
