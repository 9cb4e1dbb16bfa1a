/*
 * Checks the borrower's answers together with the lender's side of the share. Most tests run on a
 * manual clock, so waits, slow checks and hold-offs are exact to the millisecond; the last one
 * uses real threads and the share's default clock. The fake recognizer records the size of each
 * stretch it is asked about, which shows how many checks were made and on what. Tests with a
 * second thread let it reach its wait before they move the clock.
 */
#include "engine/shared_mic/recognize_on_lent.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "engine/shared_mic/lent.h"
#include "engine/testing/guess_recognizer.h"

namespace tavro::engine {
namespace {

using testing::guess_of;
using testing::GuessAnswer;
using testing::GuessRecognizer;
using namespace std::chrono_literals;

// A share with a lent GuessRecognizer; the fixture keeps the lending session's Lent.
class LentShare : public ::testing::Test {
 protected:
  // The raw pointer is taken before the recognizer is moved away, so that a test can still read
  // its recorded sizes or change its speed. It is good only while the lent recognizer lives. Each
  // call replaces lent_, which ends the previous lending unless the test moved it out first.
  void lend(std::function<GuessAnswer(std::span<const float>)> answer) {
    auto recognizer = std::make_unique<GuessRecognizer>(std::move(answer));
    guess_ = recognizer.get();
    lent_ = lend_recognizer(share_, MicShareMode::Lend, std::move(recognizer));
    set_mic_share(*share_, true);
  }
  // The default zero wait tries the lock once and never sleeps, so a single-threaded test cannot
  // hang on a clock that nobody advances.
  std::uint8_t ask(std::size_t samples, std::string_view language, bool whole_off = false, base::Duration wait = 0s) {
    return recognize_on_lent(*share_, std::vector<float>(samples, 0.1f), language, wait, whole_off);
  }

  // Declared before share_, which is built on it, and therefore destroyed after it.
  base::ManualClock clock_;
  std::shared_ptr<MicShare> share_ = new_mic_share(clock_);
  GuessRecognizer* guess_ = nullptr;
  std::unique_ptr<asr::Recognizer> lent_;
};

TEST_F(LentShare, TheAnswerFollowsTheGuessAndTheStretchLength) {
  struct Case {
    const char* name;
    std::size_t samples;
    std::function<GuessAnswer(std::span<const float>)> answer;
    std::string language;
    bool whole_off;
    std::uint8_t expected;
    // The stretch sizes given to the recognizer, in order: empty means no check, two entries mean
    // that the whole was checked too.
    std::vector<std::size_t> looked_at;
  };
  // Tells the two checks apart by length: the last 48,000 samples of a 48,001 stretch sound like
  // "en", the whole like "ko".
  const auto en_then_ko = [](std::span<const float> s) -> GuessAnswer {
    return asr::LanguageGuess{.code = s.size() > 48'000 ? "ko" : "en", .probability = 0.9f};
  };
  const std::vector<Case> cases = {
      {"too short", 15'999, guess_of("en", 0.9f), "en", false, kLentNoCheck, {}},
      {"one second, all of it", 16'000, guess_of("en", 0.9f), "en", false, kLentHeard, {16'000}},
      {"same base at the limit", 20'000, guess_of("en-GB", 0.8f), "en-US", false, kLentHeard, {20'000}},
      {"just below the limit", 20'000, guess_of("en-GB", 0.79f), "en-US", false, kLentUndecided, {20'000}},
      {"another language", 20'000, guess_of("ko", 0.9f), "en", false, kLentOther, {20'000}},
      {"another language, unsure", 20'000, guess_of("ko", 0.5f), "en", false, kLentUndecided, {20'000}},
      {"no guess", 20'000, nullptr, "en", false, kLentUndecided, {20'000}},
      {"an error",
       20'000,
       [](std::span<const float>) -> GuessAnswer { return std::unexpected(asr::AsrError::inference("x")); },
       "en",
       false,
       kLentUndecided,
       {20'000}},
      {"exactly three seconds: one check", 48'000, guess_of("en", 0.9f), "en", false, kLentHeard, {48'000}},
      {"longer: the whole confirms", 48'001, guess_of("en", 0.9f), "en", false, kLentHeard, {48'000, 48'001}},
      {"longer: the whole disagrees", 48'001, en_then_ko, "en", false, kLentUndecided, {48'000, 48'001}},
      {"longer, already confirmed", 48'001, en_then_ko, "en", true, kLentHeard, {48'000}},
      {"no match: no whole check", 60'000, guess_of("ko", 0.9f), "en", false, kLentOther, {48'000}},
  };
  for (const Case& c : cases) {
    // A fresh recognizer for each case, so the recorded sizes start empty.
    lend(c.answer);
    EXPECT_EQ(ask(c.samples, c.language, c.whole_off), c.expected) << c.name;
    EXPECT_EQ(guess_->sizes(), c.looked_at) << c.name;
    EXPECT_EQ(share_->waiting.load(), 0u) << c.name;
  }
}

TEST_F(LentShare, NoCheckWithTheShareOffNothingLentOrARecognizerThatIsNotRealTime) {
  EXPECT_EQ(ask(20'000, "en"), kLentNoCheck) << "nothing lent";
  lend(guess_of("en", 0.9f));
  set_mic_share(*share_, false);
  // The share's switch is tested before the clock is read or the wait begins, so even a one-second
  // wait returns at once.
  EXPECT_EQ(ask(20'000, "en", false, 1s), kLentNoCheck);
  EXPECT_TRUE(guess_->sizes().empty());
  EXPECT_EQ(share_->waiting.load(), 0u);
  set_mic_share(*share_, true);
  // Speed is read only after the cell is locked, yet before any detection, so the recorded sizes
  // stay empty.
  guess_->speed_ = asr::DeviceSpeed::Limited;
  EXPECT_EQ(ask(20'000, "en"), kLentNoCheck);
  EXPECT_TRUE(guess_->sizes().empty());
}

TEST_F(LentShare, ACheckLongerThanTheSlowLimitHoldsOffEveryCheckFor20Seconds) {
  base::Duration takes = 1500ms;
  lend([&](std::span<const float>) -> GuessAnswer {
    // The detection itself moves the clock, so the measured time is exactly `takes`; it is
    // captured by reference and can change between calls.
    clock_.advance(takes);
    return asr::LanguageGuess{.code = "en", .probability = 0.9f};
  });
  EXPECT_EQ(ask(20'000, "en"), kLentHeard);
  EXPECT_FALSE(hold_off_active(*share_)) << "exactly the limit starts no hold-off";
  takes = 1501ms;
  EXPECT_EQ(ask(20'000, "en"), kLentHeard) << "the slow check's own answer stands";
  EXPECT_TRUE(hold_off_active(*share_));
  takes = 0ms;
  // The hold-off runs from the end of the slow check: 19,999 ms later it still holds, and one more
  // millisecond ends it.
  clock_.advance(19'999ms);
  EXPECT_EQ(ask(20'000, "en"), kLentNoCheck);
  EXPECT_EQ(guess_->sizes().size(), 2u) << "the hold-off answers before the recognizer is reached";
  clock_.advance(1ms);
  EXPECT_EQ(ask(20'000, "en"), kLentHeard);
}

TEST_F(LentShare, ABusyRecognizerAnswersNoCheckAtTheDeadlineAndTheWaitingCountReturns) {
  lend(guess_of("en", 0.9f));
  std::shared_ptr<LentCell> cell = share_->lent.lock();
  ASSERT_TRUE(cell);
  std::unique_lock busy(cell->mutex);  // the lending session is inside an operation
  EXPECT_EQ(ask(20'000, "en"), kLentNoCheck) << "a zero wait tries once";
  EXPECT_EQ(share_->waiting.load(), 0u);

  // 255 is none of the four answers, so it marks a borrower that has not returned yet.
  std::atomic<std::uint8_t> answer{255};
  std::thread borrower([&] { answer = ask(20'000, "en", false, 1s); });
  // The borrower must have taken its deadline from the clock before the clock moves; otherwise the
  // deadline would lie a second after the advance and the join below would never return.
  clock_.await_waiters(1);
  EXPECT_EQ(share_->waiting.load(), 1u) << "the borrower waits";
  // At 990 ms the borrower polls, finds the deadline still ahead and sleeps again; 10 ms later the
  // time equals the deadline, which already counts as past.
  clock_.advance(990ms);
  clock_.await_waiters(1);
  EXPECT_EQ(answer.load(), 255u);
  clock_.advance(10ms);
  borrower.join();
  EXPECT_EQ(answer.load(), kLentNoCheck);
  EXPECT_EQ(share_->waiting.load(), 0u);

  // Freed while the borrower polls: it gets the recognizer.
  std::thread second([&] { answer = ask(20'000, "en", false, 1s); });
  clock_.await_waiters(1);
  // Unlocked before the clock moves, so the next try finds the lock free, well within the second.
  busy.unlock();
  clock_.advance(10ms);
  second.join();
  EXPECT_EQ(answer.load(), kLentHeard);
  EXPECT_EQ(share_->waiting.load(), 0u);
}

TEST_F(LentShare, TheLentRecognizerGivesWayToAWaitingBorrowerForAtMostOneSecond) {
  lend(guess_of("en", 0.9f));
  // Raised by hand and never lowered by a borrower, so only the one-second limit can end the
  // lender's pause.
  share_->waiting = 1;  // a borrower is waiting
  std::atomic<bool> done{false};
  std::thread lender([&] {
    EXPECT_TRUE(lent_->transcribe(std::vector<float>(100, 0.0f)));
    done = true;
  });
  clock_.await_waiters(1);
  clock_.advance(990ms);
  clock_.await_waiters(1);
  EXPECT_FALSE(done.load());
  clock_.advance(10ms);
  lender.join();
  EXPECT_TRUE(done.load());
  share_->waiting = 0;
  EXPECT_TRUE(lent_->transcribe(std::vector<float>(100, 0.0f))) << "no borrower: at once";
}

TEST_F(LentShare, LendingStoresOnlyTheLastCellAndItLivesWithTheLendingSession) {
  auto plain = lend_recognizer(share_, MicShareMode::FaceToFace, std::make_unique<GuessRecognizer>(nullptr));
  EXPECT_EQ(plain->describe(), "Guess") << "another mode keeps the recognizer";
  EXPECT_FALSE(weak_recognizer_alive(*share_));

  lend(guess_of("en", 0.9f));
  // Moved out so that the next lend() does not destroy it: two lending sessions now live side by
  // side, and the share points to the newer one.
  std::unique_ptr<asr::Recognizer> first = std::move(lent_);
  EXPECT_EQ(first->describe(), "Lent");
  lend(guess_of("ko", 0.9f));
  EXPECT_EQ(ask(20'000, "ko"), kLentHeard) << "the borrower reaches the last lent recognizer";
  auto guess = first->detect_language(std::vector<float>(10, 0.0f));
  ASSERT_TRUE(guess && *guess);
  EXPECT_EQ((*guess)->code, "en") << "the first still works for its own session";

  // The first session is still alive here, but the share does not fall back to it: its weak
  // reference went to the second cell and expires with it.
  lent_.reset();  // the last lending session ends
  EXPECT_FALSE(weak_recognizer_alive(*share_));
  EXPECT_EQ(ask(20'000, "ko"), kLentNoCheck);
  EXPECT_FALSE(microphone_lent(share_.get()));
}

TEST_F(LentShare, DetectionAmongCandidatesKeepsAGuessWhoseBaseCodeIsOneOfThem) {
  struct Case {
    const char* guess;
    std::vector<std::string> codes;
    std::optional<std::string> kept;
  };
  const std::vector<Case> cases = {
      {"en-US", {"ko", "en"}, "en-US"},
      {"en-US", {}, "en-US"},
      {"ko", {"en"}, std::nullopt},
      {"en", {"EN"}, std::nullopt},  // compared byte for byte
  };
  for (const Case& c : cases) {
    lend(guess_of(c.guess, 0.9f));
    auto guess = lent_->detect_language_among(std::vector<float>(10, 0.0f), c.codes);
    // A guess outside the candidates is a success that holds no guess, not an error, so the two
    // levels are checked apart.
    ASSERT_TRUE(guess) << c.guess;
    if (c.kept) {
      ASSERT_TRUE(*guess) << c.guess;
      EXPECT_EQ((*guess)->code, *c.kept);
    } else {
      EXPECT_FALSE(*guess) << c.guess;
    }
  }
  EXPECT_FALSE(lent_->is_streaming());
  EXPECT_FALSE(lent_->in_process());
}

TEST(LentThreads, ALenderAndABorrowerOnTwoThreads) {
  // No manual clock here: both threads really wait and poll.
  auto share = new_mic_share();
  set_mic_share(*share, true);
  auto lent = lend_recognizer(share, MicShareMode::Lend, std::make_unique<GuessRecognizer>(guess_of("ko", 0.9f)));
  std::atomic<bool> stop{false};
  std::thread lender([&] {
    while (!stop.load()) (void)lent->transcribe(std::vector<float>(160, 0.0f));
  });
  int heard = 0;
  for (int i = 0; i < 50; ++i) {
    // 16,000 samples are the shortest stretch that gets a check, and too short for a second one. A
    // call that ran out of its second would return kLentNoCheck and leave the count below 50.
    heard += recognize_on_lent(*share, std::vector<float>(16'000, 0.0f), "ko", 1s, false) == kLentHeard;
  }
  stop = true;
  lender.join();
  EXPECT_EQ(heard, 50) << "the lender gives way, so every check is made";
  EXPECT_EQ(share->waiting.load(), 0u);
}

}  // namespace
}  // namespace tavro::engine
