/*
 * Exercises the life of a warm set: preparing, taking, giving back, expiring and discarding. Fake
 * recognizers stand for loaded models and are told apart by the name that describe returns. A
 * manual clock moves the keep timer and the stop polling, while a Gate holds a load open so that a
 * test can act in the middle of it. Since the share's threads are detached, tests watch for them
 * by name and let them end before the objects they use are destroyed.
 */
#include "engine/live_warm_share.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "base/thread.h"
#include "engine/session_config.h"
#include "engine/testing/fake_services.h"

namespace tavro::engine {
namespace {

bool thread_running(std::string_view name) {
  const auto names = base::live_thread_names();
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Returns at once if no such thread is listed, so it also suits tests that started none.
void await_thread_end(std::string_view name) {
  while (thread_running(name)) std::this_thread::yield();
}

// Gate: holds a preparation until the test opens it.
struct Gate {
  std::mutex mutex;
  std::condition_variable cv;
  bool entered = false;
  bool open = false;
  void enter_and_wait() {
    std::unique_lock lock(mutex);
    entered = true;
    cv.notify_all();
    cv.wait(lock, [this] { return open; });
  }
  void await_entered() {
    std::unique_lock lock(mutex);
    cv.wait(lock, [this] { return entered; });
  }
  void release() {
    std::lock_guard lock(mutex);
    open = true;
    cv.notify_all();
  }
};

class LiveWarmShareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config_.recognizer_kind = static_cast<std::uint8_t>(asr::RecognizerKind::Parakeet);
    config_.recognizer_folder.path = "/models/parakeet";
    config_.pack = LanguagePack{.source = "en", .target = "ko"};
    config_.accelerator = runtime::Cpu{};
  }

  // Every test discards what could arm a keep timer; its thread must be gone before the clock goes.
  void TearDown() override {
    await_thread_end("tavro-prepare");
    await_thread_end("tavro-warm");
  }

  // The loader keeps pointers to the fixture and the gate. A test's local gate dies before
  // TearDown runs, so a test using one must itself wait for the prepare thread to end.
  std::shared_ptr<LiveWarmShare> make_share(Gate* gate = nullptr) {
    WarmShareOptions options;
    options.clock = &clock_;
    options.prepare_recognizers = [this, gate](const SessionConfig&) -> std::optional<KeptRecognizers> {
      ++loads_;
      if (gate) gate->enter_and_wait();
      return KeptRecognizers{.main = std::make_unique<testing::FakeRecognizer>("Prepared", nullptr)};
    };
    return LiveWarmShare::warm_share_new(std::move(options));
  }

  static void await_status_not(const LiveWarmShare& share, std::uint8_t status) {
    while (share.warm_status() == status) std::this_thread::yield();
  }

  KeptRecognizers kept(std::string name) {
    return KeptRecognizers{.main = std::make_unique<testing::FakeRecognizer>(std::move(name), nullptr)};
  }

  base::ManualClock clock_;
  SessionConfig config_;
  std::atomic<int> loads_ = 0;
  SharedFlag stop_ = make_flag(false);
};

// A keep of zero makes warm_release expire the set on the calling thread. No timer thread is
// involved, so the status and generation can be checked directly afterwards.
TEST_F(LiveWarmShareTest, WithNothingToKeepWarmTheLastReleaseDiscardsAtOnce) {
  auto share = make_share();
  share->warm_request(0, 0);
  EXPECT_FALSE(share->warm_take(config_, stop_, {}));
  share->warm_keep_for(config_, kept("Main"));
  EXPECT_EQ(share->warm_status(), kWarmHeld);
  const std::uint64_t before = share->generation();
  share->warm_release();  // used to take the state lock twice
  EXPECT_EQ(share->warm_status(), kWarmEmpty);
  EXPECT_EQ(share->generation(), before + 1);
}

TEST_F(LiveWarmShareTest, IdleModelsStayForTheKeepDurationThenGo) {
  auto share = make_share();
  share->warm_request(60 * 60, 0);
  (void)share->warm_take(config_, stop_, {});
  share->warm_keep_for(config_, kept("Main"));
  share->warm_release();
  // The timer thread must be waiting before the clock moves. The keep is 3600 seconds: after 59
  // minutes the set is still held, and one more minute reaches the deadline.
  clock_.await_waiters(1);
  clock_.advance(std::chrono::minutes(59));
  clock_.await_waiters(1);
  EXPECT_EQ(share->warm_status(), kWarmHeld);
  clock_.advance(std::chrono::minutes(1));
  await_thread_end("tavro-warm");
  EXPECT_EQ(share->warm_status(), kWarmEmpty);
}

TEST_F(LiveWarmShareTest, ANewSessionDisarmsTheKeepTimerAndTakesTheSetOfItsKey) {
  auto share = make_share();
  share->warm_keep_for(config_, kept("Main"));
  share->warm_release();  // no session held it: a no-op on the count, arms the timer
  // No keep was requested, so this relies on a default above zero; with zero the set would expire
  // at once and no waiter would appear. The clock stays still from here, so the timer can end only
  // because warm_take withdraws its deadline.
  clock_.await_waiters(1);
  auto loan = share->warm_take(config_, stop_, {});
  await_thread_end("tavro-warm");  // the timer saw its deadline withdrawn
  ASSERT_TRUE(loan);
  EXPECT_EQ(loan->recognizer->describe(), "Main");
  EXPECT_EQ(share->users(), 1u);
  share->warm_release();
  EXPECT_EQ(share->users(), 0u);
}

TEST_F(LiveWarmShareTest, ASetOfAnotherKeyIsDroppedNotKept) {
  auto share = make_share();
  share->warm_keep_for(config_, kept("Main"));
  SessionConfig other = config_;
  other.pack.source = "en-US";
  // The set is held for en and asked for with en-US, so the take returns nothing and also destroys
  // the held set.
  EXPECT_FALSE(share->warm_take(other, stop_, {}));
  EXPECT_EQ(share->warm_status(), kWarmEmpty);
  share->warm_discard();
}

TEST_F(LiveWarmShareTest, ASessionWaitsForThePreparationAndAnnouncesItOnce) {
  Gate gate;
  auto share = make_share(&gate);
  share->warm_prepare(config_);
  gate.await_entered();
  EXPECT_EQ(share->warm_status(), kWarmPreparing);
  int announced = 0;
  auto taking = std::async(std::launch::async, [&] { return share->warm_take(config_, stop_, [&] { ++announced; }); });
  while (share->users() == 0) std::this_thread::yield();
  // warm_take raises the user count and checks for a preparation under one hold of the lock. Once
  // users() reads 1, the take has seen the load in progress, so opening the gate now cannot
  // suppress the announcement.
  gate.release();
  auto loan = taking.get();
  await_thread_end("tavro-prepare");
  ASSERT_TRUE(loan);
  EXPECT_EQ(loan->recognizer->describe(), "Prepared");
  EXPECT_EQ(announced, 1);
  share->warm_release();
  share->warm_discard();
}

TEST_F(LiveWarmShareTest, AStopEndsTheWaitForAPreparation) {
  Gate gate;
  auto share = make_share(&gate);
  share->warm_prepare(config_);
  gate.await_entered();
  auto taking = std::async(std::launch::async, [&] { return share->warm_take(config_, stop_, {}); });
  while (share->users() == 0) std::this_thread::yield();
  stop_->store(true);
  // The wait looks at the flag every 100 ms of the session's clock.
  while (taking.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
    // Repeated because an advance made before the taking thread starts its next wait would not end
    // that wait.
    clock_.advance(std::chrono::milliseconds(100));
    std::this_thread::yield();
  }
  EXPECT_FALSE(taking.get());
  gate.release();
  await_thread_end("tavro-prepare");
  share->warm_release();
  share->warm_discard();
}

TEST_F(LiveWarmShareTest, ADiscardDuringAPreparationDropsWhatItLoads) {
  Gate gate;
  auto share = make_share(&gate);
  std::vector<std::uint8_t> statuses;
  std::mutex statuses_mutex;
  share->set_listener([&](std::uint8_t status) {
    std::lock_guard lock(statuses_mutex);
    statuses.push_back(status);
  });
  share->warm_prepare(config_);
  gate.await_entered();
  // The load is still running, so this notification reports kWarmPreparing again. When the gate
  // opens, the loaded set carries the older generation and is dropped, and the count falling to
  // zero reports kWarmEmpty last.
  share->warm_discard();
  gate.release();
  await_thread_end("tavro-prepare");
  EXPECT_EQ(share->warm_status(), kWarmEmpty);
  std::lock_guard lock(statuses_mutex);
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.front(), kWarmPreparing);
  EXPECT_EQ(statuses.back(), kWarmEmpty);
}

TEST_F(LiveWarmShareTest, APreparedSetOfTheSameKeyIsNotLoadedAgain) {
  auto share = make_share();
  share->warm_prepare(config_);
  await_thread_end("tavro-prepare");
  // The preparing count is raised before the thread starts, so this wait holds even if the
  // thread's name was not listed yet.
  await_status_not(*share, kWarmPreparing);
  share->warm_prepare(config_);
  await_thread_end("tavro-prepare");
  await_status_not(*share, kWarmPreparing);
  EXPECT_EQ(loads_.load(), 1);
  EXPECT_EQ(share->warm_status(), kWarmHeld);

  // A system recogniser loads nothing locally.
  config_.system_recognizer = std::make_shared<SystemRecognizer>();
  share->warm_discard();
  // Returns before the preparing count is raised, so the status stays as the discard left it.
  share->warm_prepare(config_);
  EXPECT_EQ(share->warm_status(), kWarmEmpty);
  EXPECT_EQ(loads_.load(), 1);
}

TEST_F(LiveWarmShareTest, AGiveBackFromBeforeADiscardIsDropped) {
  auto share = make_share();
  share->warm_keep_for(config_, kept("Main"));
  auto loan = share->warm_take(config_, stop_, {});
  ASSERT_TRUE(loan);
  share->warm_discard();
  // The loan carries the generation from before the discard, so the recognizer is destroyed
  // instead of stored.
  share->warm_give_back(std::move(*loan));
  EXPECT_EQ(share->warm_status(), kWarmEmpty);

  auto fresh = share->warm_take(config_, stop_, {});
  EXPECT_FALSE(fresh);
  share->warm_keep_for(config_, kept("Again"));
  auto again = share->warm_take(config_, stop_, {});
  ASSERT_TRUE(again);
  share->warm_give_back(std::move(*again));
  EXPECT_EQ(share->warm_status(), kWarmHeld);
  // Three takes were made, including the one that returned nothing, so only the third release
  // brings the count to zero and arms the timer.
  share->warm_release();
  share->warm_release();
  share->warm_release();
  clock_.await_waiters(1);
  share->warm_discard();
  await_thread_end("tavro-warm");
}

}  // namespace
}  // namespace tavro::engine
