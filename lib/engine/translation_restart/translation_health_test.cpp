/*
 * Checks the judging of failed requests, the taking of restart results and the two time rules
 * without an engine, a restart thread or real waiting. FakeHealth gives verdicts set beforehand
 * and records the questions, so a test can also show that the engine was not asked. Restart
 * outcomes are sent by the test itself into a channel whose receiver sits in the slot, and later
 * instants are passed in as arguments instead of moving the clock.
 */
#include "engine/translation_restart/translation_health.h"

#include <atomic>
#include <memory>

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

using Kind = EngineVerdict::Kind;

// An engine whose verdict and time-out growth the test sets; it records what the worker asked.
class FakeHealth final : public EngineHealth {
 public:
  // Left unset, it plays an engine that cannot say, so tests that do not touch it run the
  // no-verdict path.
  std::optional<EngineVerdict> answer;
  int grows_left = 0;  // how many more doublings the time-out allows
  // Holds the `full` argument of each verdict call in order; an empty list proves that the engine
  // was not asked.
  std::vector<bool> asked_full;
  int grown = 0;

  std::optional<EngineVerdict> verdict(bool full) override {
    asked_full.push_back(full);
    return answer;
  }
  bool grow_request_timeout() override {
    // Zero plays the time-out at its maximum: the call returns false and `grown` stays as it is.
    if (grows_left == 0) return false;
    --grows_left;
    ++grown;
    return true;
  }
};

struct Judged {
  FailureJudgement judgement;
  std::vector<std::uint64_t> later;
};

class JudgeTest : public ::testing::Test {
 protected:
  // Judges against the fixture's own state, health and stop, so successive calls see the count
  // that the one before left. The list of queued lines is new on each call and shows only what
  // this judgement pushed.
  Judged judge(FailedRequest failure, std::uint64_t line = 7) {
    Judged out;
    out.judgement = judge_failed_request(state, failure, health, stop, line, out.later);
    return out;
  }

  RestartSlot state;
  FakeHealth health;
  SharedFlag stop = std::make_shared<std::atomic<bool>>(false);
};

TEST_F(JudgeTest, VerdictsDecideBetweenRestartAndText) {
  // `failures_before` is put into the slot's count and `failures_after` is what must be left
  // there. A restart does not clear the count, so a second failure that restarts goes from 1 to 1.
  struct Case {
    const char* name;
    std::optional<EngineVerdict> verdict;
    bool timed_out;
    int grows_left;
    std::uint32_t failures_before;
    std::optional<std::string> reason;
    std::string text;
    std::uint32_t failures_after;
    int grown;
  };
  // In "second unanswered loop restarts" the count is 1, so "no slots" gets the prefix and becomes
  // the reason, while the line text is built from the request's own error "boom". With a count of
  // 0 the same verdict gives no reason, leaves the line text at "boom" and raises the count to 1.
  const Case cases[] = {
      {"failure state restarts at once", EngineVerdict{Kind::Failed, "exited with 1"}, false, 0, 0, "exited with 1",
       "translation is restarting: boom", 0, 0},
      {"first unanswered loop is counted", EngineVerdict{Kind::NotAnswering, "no slots"}, true, 0, 0, std::nullopt,
       "boom", 1, 0},
      {"second unanswered loop restarts", EngineVerdict{Kind::NotAnswering, "no slots"}, true, 0, 1,
       "not answering: no slots", "translation is restarting: boom", 1, 0},
      {"busy after a time-out grows the time-out", EngineVerdict{Kind::Busy, ""}, true, 3, 1, std::nullopt, "boom", 0,
       1},
      {"busy at its maximum still does not restart", EngineVerdict{Kind::Busy, ""}, true, 0, 1, std::nullopt, "boom", 0,
       0},
      {"busy without a time-out counts as nothing found", EngineVerdict{Kind::Busy, ""}, false, 3, 1,
       "not answering: boom", "translation is restarting: boom", 1, 0},
      {"no verdict, first failure: counted", std::nullopt, false, 0, 0, std::nullopt, "boom", 1, 0},
      {"no verdict, second failure: restart", std::nullopt, false, 0, 1, "not answering: boom",
       "translation is restarting: boom", 1, 0},
      {"time-out that can still grow", EngineVerdict{Kind::NothingFound, ""}, true, 1, 1, std::nullopt, "boom", 0, 1},
      {"time-out at the maximum, first", EngineVerdict{Kind::NothingFound, ""}, true, 0, 0, std::nullopt, "boom", 1, 0},
      {"time-out at the maximum, second", EngineVerdict{Kind::NothingFound, ""}, true, 0, 1, "not answering: boom",
       "translation is restarting: boom", 1, 0},
  };
  for (const auto& c : cases) {
    // State and health are new for each case, so neither a count nor a recorded question carries
    // over.
    state = RestartSlot{.unanswered = c.failures_before};
    health = FakeHealth{};
    health.answer = c.verdict;
    health.grows_left = c.grows_left;
    const auto judged = judge({.error = "boom", .timed_out = c.timed_out});
    EXPECT_FALSE(judged.judgement.stop) << c.name;
    EXPECT_EQ(judged.judgement.restart_reason, c.reason) << c.name;
    EXPECT_EQ(judged.judgement.line_text, c.text) << c.name;
    EXPECT_EQ(state.unanswered, c.failures_after) << c.name;
    EXPECT_EQ(health.grown, c.grown) << c.name;
    // 7 is the default line of judge(); it must be queued exactly when there is a restart reason.
    EXPECT_EQ(judged.later, c.reason ? std::vector<std::uint64_t>{7} : std::vector<std::uint64_t>{}) << c.name;
    // Comparing the whole list also proves that the engine was asked exactly once.
    EXPECT_EQ(health.asked_full, std::vector<bool>{c.timed_out}) << c.name << ": the full check after time-outs";
  }
}

TEST_F(JudgeTest, TimeOutsGrowUntilTheMaximumThenTheSecondRestarts) {
  // The first two time-outs use up the growths, 2 to 1 to 0, and leave the count at 0. The third
  // finds none left and raises the count to 1, and the fourth restarts. No verdict is set, so each
  // call goes the NothingFound way.
  health.grows_left = 2;
  const FailedRequest timeout{.error = "timed out", .timed_out = true};
  EXPECT_FALSE(judge(timeout).judgement.restart_reason);
  EXPECT_FALSE(judge(timeout).judgement.restart_reason);
  EXPECT_FALSE(judge(timeout).judgement.restart_reason);  // at the maximum: counted
  EXPECT_EQ(judge(timeout).judgement.restart_reason, "not answering: timed out");
  EXPECT_EQ(health.grown, 2);
}

TEST_F(JudgeTest, AnEngineInTroubleIsNotAskedAgain) {
  // The unary plus turns each lambda into a plain function pointer, which gives both list elements
  // one type. The channel's sender is gone at once, which does not matter here: judging looks only
  // at whether a receiver is set and does not poll it.
  for (auto prepare : {+[](RestartSlot& s) { s.running = base::unbounded_channel<EngineLoad>().second; },
                       +[](RestartSlot& s) {
                         s.last_failure = RestartFailure{"gone", {}};
                       }}) {
    state = RestartSlot{};
    prepare(state);
    const auto judged = judge({.error = "boom"});
    EXPECT_EQ(judged.judgement.line_text, "translation is restarting: boom");
    EXPECT_FALSE(judged.judgement.restart_reason);
    EXPECT_TRUE(judged.later.empty());
  }
  // The fake is not replaced between the rounds, so this one check covers both the running restart
  // and the kept failure.
  EXPECT_TRUE(health.asked_full.empty());
}

TEST_F(JudgeTest, AStopEndsTheLoopWithoutAVerdict) {
  // The flag is up before the call, so this covers the first of the two looks at it, the one
  // before the engine is asked.
  stop->store(true);
  const auto judged = judge({.error = "boom"});
  EXPECT_TRUE(judged.judgement.stop);
  EXPECT_TRUE(health.asked_full.empty());
}

TEST_F(JudgeTest, ASuccessStartsTheCountAgain) {
  EXPECT_FALSE(judge({.error = "boom"}).judgement.restart_reason);
  // Without this call the next failure would find the count at 1 and restart with "not answering:
  // boom".
  request_succeeded(state);
  EXPECT_FALSE(judge({.error = "boom"}).judgement.restart_reason);
}

class RestartResultTest : public ::testing::Test {
 protected:
  // Gives the receiver to the slot, as the worker does after starting a restart, and keeps the
  // sender, so that each test plays the restart thread.
  RestartResultTest() {
    auto [tx, rx] = base::unbounded_channel<EngineLoad>();
    result = std::move(tx);
    restart_begun(state, std::move(rx));
  }

  base::ManualClock clock;
  // A count other than 0 makes the reset by a Restored result visible.
  RestartSlot state{.unanswered = 2};
  base::Sender<EngineLoad> result;
};

TEST_F(RestartResultTest, NothingYetChangesNothing) {
  EXPECT_EQ(take_restart_result(state, clock.now()).kind, RestartTaken::Kind::None);
  EXPECT_TRUE(restart_running(state));
  EXPECT_EQ(unhealthy_line_text(state), "translation is restarting");
}

TEST_F(RestartResultTest, ARebuiltEngineRestoresTheWorker) {
  // A kept failure beside a running restart is the state after a retry of a kept error; the slot
  // is healthy again only when both are gone.
  state.last_failure = RestartFailure{"old", clock.now()};
  auto engine = std::make_shared<RunningModel>();
  ASSERT_TRUE(result.send(EngineLoad{EngineLoad::Loaded{engine}}));
  const auto taken = take_restart_result(state, clock.now());
  EXPECT_EQ(taken.kind, RestartTaken::Kind::Restored);
  EXPECT_EQ(taken.engine, engine);
  EXPECT_TRUE(engine_healthy(state));
  EXPECT_EQ(state.unanswered, 0u);
  EXPECT_EQ(restart_notice(taken), Notice(Notice::TranslationRestored{}));
  EXPECT_EQ(unhealthy_line_text(state), std::nullopt);
}

TEST_F(RestartResultTest, AFailedRestartKeepsItsText) {
  ASSERT_TRUE(result.send(EngineLoad{EngineLoad::Failed{"no GPU memory"}}));
  const auto taken = take_restart_result(state, clock.now());
  EXPECT_EQ(restart_notice(taken), Notice(Notice::TranslationUnavailable{.error = "no GPU memory"}));
  EXPECT_FALSE(restart_running(state));
  ASSERT_TRUE(state.last_failure);
  EXPECT_EQ(state.last_failure->error, "no GPU memory");
  EXPECT_EQ(unhealthy_line_text(state), "translation unavailable: no GPU memory");
}

TEST_F(RestartResultTest, AFailedRestartsKindDecidesWhetherALaterLineRestartsAgain) {
  struct Case {
    ErrorKind kind;
    bool retried;
  };
  const Case cases[] = {{ErrorKind::Unavailable, true},
                        {ErrorKind::Timeout, true},
                        {ErrorKind::Internal, true},
                        {ErrorKind::Unsupported, false},
                        {ErrorKind::InvalidInput, false}};
  // Each round begins a new restart while the failure of the round before is still kept, so the
  // kind checked below must have replaced the older one. The first round also replaces the
  // fixture's own channel.
  for (const auto& c : cases) {
    auto [tx, rx] = base::unbounded_channel<EngineLoad>();
    restart_begun(state, std::move(rx));
    ASSERT_TRUE(tx.send(EngineLoad{EngineLoad::Failed{.error = "down", .kind = c.kind}}));
    ASSERT_EQ(take_restart_result(state, clock.now()).kind, RestartTaken::Kind::Unavailable);
    ASSERT_TRUE(state.last_failure);
    EXPECT_EQ(state.last_failure->kind, c.kind);
    EXPECT_EQ(unhealthy_line_text(state), "translation unavailable: down") << "shown either way";
    // 60 s is the first instant at which a retry is due, so a false here comes from the kind and
    // not from the time.
    EXPECT_EQ(kept_error_retry_due(state, clock.now() + std::chrono::seconds(60)), c.retried)
        << static_cast<int>(c.kind);
  }
}

TEST_F(RestartResultTest, ARestartThreadThatDiedIsAFailureWithItsText) {
  // Dropping the sender without sending closes the channel, which the poll must tell apart from a
  // channel that is merely empty.
  result.reset();
  const auto taken = take_restart_result(state, clock.now());
  EXPECT_EQ(taken.kind, RestartTaken::Kind::Unavailable);
  EXPECT_EQ(restart_notice(taken), Notice(Notice::TranslationUnavailable{.error = std::string(kRestartLostText)}));
  ASSERT_TRUE(state.last_failure);
  EXPECT_EQ(state.last_failure->error, kRestartLostText);
  EXPECT_EQ(unhealthy_line_text(state), "translation unavailable: " + std::string(kRestartLostText));
}

TEST_F(RestartResultTest, ACancelledRestartOnlyGoesIdle) {
  ASSERT_TRUE(result.send(EngineLoad{EngineLoad::Cancelled{}}));
  const auto taken = take_restart_result(state, clock.now());
  EXPECT_EQ(taken.kind, RestartTaken::Kind::Cancelled);
  EXPECT_EQ(restart_notice(taken), std::nullopt);
  // The slot is healthy because no failure was kept before; a cancelled restart would not have
  // cleared one.
  EXPECT_TRUE(engine_healthy(state));
}

TEST(KeptErrorRetry, ComesAfterSixtySecondsAndNotDuringARestart) {
  base::ManualClock clock;
  RestartSlot state{.last_failure = RestartFailure{"gone", clock.now()}};
  struct Case {
    base::Duration after;
    bool due;
  };
  // The limit is inclusive: 59 s is too early and 60 s is due.
  const Case cases[] = {
      {std::chrono::seconds(59), false}, {std::chrono::seconds(60), true}, {std::chrono::seconds(600), true}};
  for (const auto& c : cases) EXPECT_EQ(kept_error_retry_due(state, clock.now() + c.after), c.due);
  // The same 600 s was due above, so only the running restart can make this false.
  state.running = base::unbounded_channel<EngineLoad>().second;
  EXPECT_FALSE(kept_error_retry_due(state, clock.now() + std::chrono::seconds(600)));
  // An empty slot keeps no failure, so no amount of time makes a retry due.
  EXPECT_FALSE(kept_error_retry_due(RestartSlot{}, clock.now() + std::chrono::seconds(600)));
}

TEST(HealthCheck, AtMostOnceEveryFiveSecondsAndOnlyWhenHealthy) {
  base::ManualClock clock;
  const auto last = clock.now();
  // One millisecond short of the interval is still too early, and exactly 5 s is due.
  EXPECT_FALSE(health_check_due(RestartSlot{}, last, last + std::chrono::milliseconds(4999)));
  EXPECT_TRUE(health_check_due(RestartSlot{}, last, last + std::chrono::seconds(5)));
  // 9 s is past the interval, so the kept failure alone holds the check back.
  EXPECT_FALSE(
      health_check_due(RestartSlot{.last_failure = RestartFailure{"x", last}}, last, last + std::chrono::seconds(9)));
}

}  // namespace
}  // namespace tavro::engine
