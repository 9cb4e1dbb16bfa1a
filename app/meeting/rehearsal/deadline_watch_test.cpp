// The deadline watch on the manual clock, over a slot the test fills by hand: which session it ends, when, and
// what it leaves alone.
#include "meeting/rehearsal/deadline_watch.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/json.h"
#include "core/app.h"
#include "core/testing/core_inside.h"
#include "core/testing/test_app.h"
#include "meeting/rehearsal/rehearsal_session.h"

namespace tavro::app::meeting {
namespace {

using namespace std::chrono_literals;

class DeadlineWatchTest : public ::testing::Test {
 protected:
  DeadlineWatchTest() : app(t.make()) {}

  core::ClosingThreads& watchers() { return app.records().rehearsal.watchers; }

  // pending: a session `id` ending at `deadline`, put into the slot.
  std::shared_ptr<RehearsalSession> pending(std::uint64_t id, base::SteadyTime deadline) {
    auto session = std::make_shared<RehearsalSession>(watchers());
    session->id = id;
    session->deadline = deadline;
    slot->replace(session);
    return session;
  }

  void watch(std::uint64_t id, base::SteadyTime deadline) { rehearsal_deadline_watch(app, slot, id, deadline); }

  // watches_ended: waits, in real time with a generous limit, until every watch (and model release) has ended.
  bool watches_ended() {
    for (auto until = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < until;) {
      if (core::testing::CoreInside::running(watchers()) == 0) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }

  static bool untouched(const RehearsalSession& session) {
    return !session.stop->load() && !session.model->closed.load();
  }

  core::testing::TestApp t;
  core::App& app;
  std::shared_ptr<core::RehearsalSlot> slot = std::make_shared<core::RehearsalSlot>();
};

TEST_F(DeadlineWatchTest, ExactlyTheDeadlineExpiresTheSessionWholeUnderTheLock) {
  const base::SteadyTime deadline = t.clock.now() + 100ms;
  const std::shared_ptr<RehearsalSession> session = pending(5, deadline);
  watch(5, deadline);
  t.clock.await_waiters(1);
  t.clock.advance(50ms);
  t.clock.await_waiters(1);  // it looked at 50 ms before the deadline and sleeps again
  EXPECT_EQ(slot->copy(), session);
  EXPECT_TRUE(untouched(*session));

  t.clock.advance(50ms);  // the clock reads the deadline itself
  ASSERT_TRUE(watches_ended());
  EXPECT_EQ(slot->copy(), nullptr);
  EXPECT_TRUE(session->stop->load());
  EXPECT_TRUE(session->model->closed.load());
}

TEST_F(DeadlineWatchTest, TheSessionIsGoneWithItsStopAndModelClosedInOneStep) {
  // Seen from a command that takes the slot's lock: never an empty slot while the expired session still runs.
  const base::SteadyTime deadline = t.clock.now() + 50ms;
  const std::shared_ptr<RehearsalSession> session = pending(1, deadline);
  std::atomic<bool> torn{false};
  std::atomic<bool> done{false};
  std::thread command([&] {
    while (!done) {
      slot->with([&](std::shared_ptr<RehearsalSession>& held) noexcept {
        if (!held && !(session->stop->load() && session->model->closed.load())) torn = true;
      });
      std::this_thread::yield();
    }
  });
  watch(1, deadline);
  t.clock.await_waiters(1);
  t.clock.advance(50ms);
  ASSERT_TRUE(watches_ended());
  done = true;
  command.join();
  EXPECT_FALSE(torn.load());
}

TEST_F(DeadlineWatchTest, AWatchWhoseSessionLeftEndsAtItsNextCheckTouchingNothing) {
  struct Case {
    std::string what;
    std::uint64_t id;         // of what takes the first session's place (0: nothing)
    base::Duration deadline;  // of that session, after the start
  };
  const std::vector<Case> cases = {
      {"stopped", 0, 0ms},
      {"another rehearsal with the same id", 5, 400ms},
      {"another id with the same deadline", 6, 100ms},
      {"another id ending sooner", 6, 60ms},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const base::SteadyTime start = t.clock.now();
    const std::shared_ptr<RehearsalSession> first = pending(5, start + 100ms);
    watch(5, start + 100ms);
    t.clock.await_waiters(1);
    std::shared_ptr<RehearsalSession> second;
    if (c.id != 0) {
      second = pending(c.id, start + c.deadline);
    } else {
      slot->replace(nullptr);
    }
    t.clock.advance(50ms);
    ASSERT_TRUE(watches_ended()) << "one check after the session left";
    t.clock.advance(200ms);  // past every deadline: no watch is left to act on it
    EXPECT_TRUE(untouched(*first));
    if (second) {
      EXPECT_EQ(slot->copy(), second);
      EXPECT_TRUE(untouched(*second));
    }
    slot->replace(nullptr);
  }
}

TEST_F(DeadlineWatchTest, OnlyTheSecondRehearsalsOwnWatchEndsIt) {
  const base::SteadyTime start = t.clock.now();
  const std::shared_ptr<RehearsalSession> first = pending(5, start + 100ms);
  watch(5, start + 100ms);
  t.clock.await_waiters(1);  // the first watch looked at its own session
  const std::shared_ptr<RehearsalSession> second = pending(5, start + 200ms);
  watch(5, start + 200ms);
  t.clock.await_waiters(2);
  while (t.clock.step(50ms, [&] { return t.clock.now() >= start + 150ms; })) {
  }
  t.clock.await_waiters(1);  // the first watch has gone, the second sleeps
  EXPECT_EQ(slot->copy(), second);
  EXPECT_TRUE(untouched(*second));
  t.clock.advance(50ms);
  ASSERT_TRUE(watches_ended());
  EXPECT_EQ(slot->copy(), nullptr);
  EXPECT_TRUE(second->stop->load());
  EXPECT_TRUE(untouched(*first));
}

TEST_F(DeadlineWatchTest, AWatchWhoseSlotIsGoneEnds) {
  const base::SteadyTime deadline = t.clock.now() + 100ms;
  const std::shared_ptr<RehearsalSession> session = pending(5, deadline);
  watch(5, deadline);
  t.clock.await_waiters(1);
  slot.reset();  // the watch held it only weakly
  t.clock.advance(50ms);
  ASSERT_TRUE(watches_ended());
  EXPECT_TRUE(untouched(*session));
}

TEST(RehearsalRecords, TheirJsonMembersInByteOrder) {
  EXPECT_EQ(base::dump_json(rehearsal_error_json({RehearsalCode::Expired, 5, 2})),
            R"({"code":"expired","generation":2,"id":5})");
  EXPECT_EQ(
      base::dump_json(feedback_json({"Asks for time.", "Why.", "Could we have two weeks?"})),
      R"({"intentSummary":"Asks for time.","missingOrUnclear":"Why.","suggestedWording":"Could we have two weeks?"})");
}

}  // namespace
}  // namespace tavro::app::meeting
