/*
 * Checks the slot's keeping, expiry and claims. A shared counter of living recognizers shows when
 * one is really destroyed, and a hand-driven clock lets the 600 s expiry run without real waiting.
 * Claim tests use real threads and join them before reading what they wrote. Many tests hand a
 * recognizer over without a guard, which stores it and leaves the claim alone.
 */
#include "engine/models/kept_slot.h"

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "base/clock.h"

namespace tavro::engine {
namespace {

// Tracked: a recognizer that tells when it is cleared and when its models are let go.
class Tracked final : public asr::Recognizer {
 public:
  Tracked(std::string name, std::shared_ptr<std::atomic<int>> alive)
      : name_(std::move(name)), alive_(std::move(alive)) {
    // Counted up here and down in the destructor, so the count gives the recognizers still alive,
    // whoever owns them.
    ++*alive_;
  }
  ~Tracked() override { --*alive_; }
  std::string describe() const override { return name_; }
  asr::AsrResult<asr::Transcript> transcribe(std::span<const float>) override { return asr::Transcript{}; }
  void clear() override { cleared = true; }
  bool cleared = false;

 private:
  std::string name_;
  std::shared_ptr<std::atomic<int>> alive_;
};

class KeptSlotTest : public ::testing::Test {
 protected:
  std::unique_ptr<asr::Recognizer> recognizer(std::string name) {
    return std::make_unique<Tracked>(std::move(name), alive_);
  }

  static RecognizerKey key_on(runtime::Accelerator accelerator,
                              std::optional<runtime::Accelerator> in_use = std::nullopt) {
    // Path and name are fixed, so two keys made here differ at most in their accelerators.
    return RecognizerKey{.path = "/models/whisper", .name = "whisper", .asked = accelerator, .in_use = in_use};
  }

  std::shared_ptr<std::atomic<int>> alive_ = std::make_shared<std::atomic<int>>(0);
  base::ManualClock clock_;
  // Declared after the clock, so it is destroyed first: its timer threads are joined while the
  // clock still exists.
  KeptSlot slot_{clock_};
};

TEST(KeptKeyMatches, ComparesPathsAsPathsAndEveryAccelerator) {
  // The doubled slash is normalized away, while both paths keep their trailing slash, so they
  // compare equal.
  const RecognizerKey a{.path = "/models//whisper/", .name = "w", .asked = runtime::DirectMl{.device = 1}};
  RecognizerKey b{.path = "/models/whisper/", .name = "w", .asked = runtime::DirectMl{.device = 1}};
  EXPECT_TRUE(kept_key_matches(a, b));
  b.asked = runtime::DirectMl{};
  EXPECT_FALSE(kept_key_matches(a, b));
  // Puts the earlier difference back, so that the next check depends on in_use alone.
  b.asked = a.asked;
  b.in_use = runtime::Cpu{};  // one absent, one present
  EXPECT_FALSE(kept_key_matches(a, b));
  b.in_use.reset();
  b.name = "W";
  EXPECT_FALSE(kept_key_matches(a, b));
}

TEST_F(KeptSlotTest, AHandedOverRecognizerIsClearedKeptAndTakenByItsKeyOnly) {
  auto handed = recognizer("check");
  // Stays valid after the move below, because the slot then owns the object and has not dropped
  // it.
  auto* raw = static_cast<Tracked*>(handed.get());
  slot_.spawn_kept_thread(key_on(runtime::Cpu{}, runtime::Cpu{}), std::move(handed), std::nullopt);
  EXPECT_TRUE(raw->cleared);
  EXPECT_FALSE(slot_.kept_take_matching(key_on(runtime::Cpu{})));  // in-use differs: stays
  EXPECT_TRUE(slot_.kept_has_matching(key_on(runtime::Cpu{}, runtime::Cpu{})));
  ASSERT_TRUE(slot_.kept_key_peek("/models/whisper", "whisper"));
  EXPECT_FALSE(slot_.kept_key_peek("/models/whisper", "other"));
  auto taken = slot_.kept_take_matching(key_on(runtime::Cpu{}, runtime::Cpu{}));
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->describe(), "check");
  EXPECT_FALSE(slot_.kept_has_matching(key_on(runtime::Cpu{}, runtime::Cpu{})));
}

TEST_F(KeptSlotTest, DropGpuKeepsACpuRecognizerAndDropsADirectMlOne) {
  // Asked for a GPU but running on the CPU: the accelerator in use decides, so the GPU drop below
  // leaves it.
  slot_.spawn_kept_thread(key_on(runtime::DirectMl{}, runtime::Cpu{}), recognizer("cpu"), std::nullopt);
  slot_.kept_drop_gpu();
  EXPECT_EQ(alive_->load(), 1);
  // With no accelerator in use recorded, the asked one counts, so this is treated as a GPU
  // recognizer.
  slot_.spawn_kept_thread(key_on(runtime::DirectMl{}), recognizer("gpu"), std::nullopt);
  EXPECT_EQ(alive_->load(), 1);  // replaced the CPU one
  slot_.kept_drop_gpu();
  EXPECT_EQ(alive_->load(), 0);
}

TEST_F(KeptSlotTest, AKeptRecognizerExpiresAfter600SecondsUnlessANewerOneReplacedIt) {
  slot_.spawn_kept_thread(key_on(runtime::Cpu{}), recognizer("first"), std::nullopt);
  clock_.await_waiters(1);
  clock_.advance(std::chrono::seconds(300));
  clock_.await_waiters(1);
  // Stored at 300 s, so it is due at 900 s, while the first timer is due at 600 s.
  slot_.spawn_kept_thread(key_on(runtime::Cpu{}), recognizer("second"), std::nullopt);
  clock_.await_waiters(2);
  // The first thread's expiry finds a newer kept number and does nothing.
  clock_.advance(std::chrono::seconds(300));
  clock_.await_waiters(1);
  EXPECT_TRUE(slot_.kept_has_matching(key_on(runtime::Cpu{})));
  // The clock now reads 899 s, one second before the second deadline.
  clock_.advance(std::chrono::seconds(299));
  clock_.await_waiters(1);
  EXPECT_TRUE(slot_.kept_has_matching(key_on(runtime::Cpu{})));
  // At 900 s the drop happens on the timer's own thread, so the test has to poll for it.
  clock_.advance(std::chrono::seconds(1));
  while (alive_->load() > 0) std::this_thread::yield();  // dropped by the second thread's expiry
  EXPECT_FALSE(slot_.kept_has_matching(key_on(runtime::Cpu{})));
}

TEST_F(KeptSlotTest, AClaimIsExclusiveAndAStaleGuardChangesNothing) {
  const ClaimGuard first = slot_.device_claim_wait();
  std::atomic<bool> second_claimed = false;
  ClaimGuard second;
  std::thread waiter([&] {
    // Whether this thread starts early or late, it cannot claim until the first guard is released.
    second = slot_.device_claim_wait();
    second_claimed = true;
  });
  (void)slot_.device_claim_finish(first, key_on(runtime::Cpu{}));
  EXPECT_EQ(slot_.claim(), (DeviceClaim{.held = true, .device = runtime::Cpu{}}));
  EXPECT_FALSE(second_claimed.load());
  slot_.waiter_slot_release(first);
  // Joining first makes `second`, a plain variable written by the other thread, fit to read.
  waiter.join();
  EXPECT_TRUE(second_claimed.load());
  EXPECT_GT(second.generation, first.generation);
  slot_.waiter_slot_release(first);  // stale: the second claim stays
  EXPECT_TRUE(slot_.claim().held);
  slot_.waiter_slot_release(second);
  EXPECT_FALSE(slot_.claim().held);
}

TEST_F(KeptSlotTest, ATryClaimsOnlyAFreeDeviceAndNeverWaits) {
  const std::optional<ClaimGuard> first = slot_.device_claim_try();
  ASSERT_TRUE(first);
  EXPECT_FALSE(slot_.device_claim_try());
  slot_.waiter_slot_release(*first);
  const std::optional<ClaimGuard> again = slot_.device_claim_try();
  ASSERT_TRUE(again);
  // Generations come from a counter that is not reset on release: the first claim gets 1 and this
  // one 2. That is how a guard from a freed claim is recognized as stale.
  EXPECT_GT(again->generation, first->generation);
  slot_.waiter_slot_release(*again);
  EXPECT_FALSE(slot_.claim().held);
}

TEST_F(KeptSlotTest, AWaitThatMayStopGivesUpOnTheStopAndOtherwiseClaimsOnRelease) {
  const ClaimGuard held = slot_.device_claim_wait();
  std::atomic<bool> stop{false};
  std::optional<ClaimGuard> stopped;
  std::thread waiting([&] { stopped = slot_.device_claim_wait_unless(&stop); });
  // The flag may rise before or during the wait. The claim is held throughout, so both orders end
  // with none.
  stop.store(true);
  waiting.join();
  EXPECT_FALSE(stopped);
  EXPECT_TRUE(slot_.claim_is(held));

  std::atomic<bool> never{false};
  std::optional<ClaimGuard> claimed;
  std::thread second([&] { claimed = slot_.device_claim_wait_unless(&never); });
  // Frees the claim whether or not the second thread is already waiting; it then claims at its
  // first look or on waking.
  slot_.waiter_slot_release(held);
  second.join();
  ASSERT_TRUE(claimed);
  EXPECT_TRUE(slot_.claim_is(*claimed));
  EXPECT_FALSE(slot_.device_claim_wait_unless(&stop));  // raised before the wait: nothing is claimed
  slot_.waiter_slot_release(*claimed);
}

TEST_F(KeptSlotTest, FinishingAClaimHandsBackAMatchingKeptRecognizerAndDropsAnother) {
  slot_.spawn_kept_thread(key_on(runtime::Cpu{}), recognizer("kept"), std::nullopt);
  const ClaimGuard guard = slot_.device_claim_wait();
  auto mine = slot_.device_claim_finish(guard, key_on(runtime::Cpu{}));
  ASSERT_TRUE(mine);
  // Destroyed here, so that the final count of zero also covers this recognizer.
  mine.reset();
  // Handed over without a guard, so the claim made above stays held and the same guard can finish
  // again.
  slot_.spawn_kept_thread(key_on(runtime::Cpu{}), recognizer("other"), std::nullopt);
  // The key differs, so the kept recognizer is destroyed, not returned. The guard is still
  // current, so the claim's device changes from the CPU to DirectML.
  EXPECT_FALSE(slot_.device_claim_finish(guard, key_on(runtime::DirectMl{})));
  EXPECT_EQ(alive_->load(), 0);
  EXPECT_EQ(slot_.claim(), (DeviceClaim{.held = true, .device = runtime::DirectMl{}}));
  slot_.waiter_slot_release(guard);
}

TEST_F(KeptSlotTest, AHandOverAfterAGpuDiscardDropsItsRecognizerAndFreesTheClaim) {
  const ClaimGuard guard = slot_.device_claim_wait();
  (void)slot_.device_claim_finish(guard, key_on(runtime::DirectMl{}));
  slot_.kept_drop_gpu();  // room was made while the claim held a GPU
  // The guard remembers 0 discards and the slot now counts 1, so the recognizer is refused, but
  // the claim is still freed.
  slot_.spawn_kept_thread(key_on(runtime::DirectMl{}), recognizer("late"), guard);
  EXPECT_EQ(alive_->load(), 0);
  EXPECT_FALSE(slot_.claim().held);
  // Numbers go to stored recognizers alone, so a refused hand-over leaves the count at zero.
  EXPECT_EQ(slot_.kept_number(), 0u);

  // A CPU claim is not counted by a GPU drop: its hand-over is kept.
  const ClaimGuard cpu = slot_.device_claim_wait();
  (void)slot_.device_claim_finish(cpu, key_on(runtime::Cpu{}));
  slot_.kept_drop_gpu();
  // This guard was made at 1 discard and the count is still 1, so the hand-over is accepted. An
  // earlier discard does not spoil a later claim.
  slot_.spawn_kept_thread(key_on(runtime::Cpu{}), recognizer("kept"), cpu);
  EXPECT_EQ(alive_->load(), 1);
  EXPECT_FALSE(slot_.claim().held);
}

}  // namespace
}  // namespace tavro::engine
