#include "engine/shared_mic/lent_steps.h"

#include <chrono>

#include <gtest/gtest.h>

#include "engine/shared_mic/lent.h"
#include "engine/testing/guess_recognizer.h"

namespace tavro::engine {
namespace {

using namespace std::chrono_literals;

class LentSteps : public ::testing::Test {
 protected:
  LentSteps() {
    auto recognizer = std::make_unique<testing::GuessRecognizer>(testing::guess_of("ko", 0.9f));
    guess_ = recognizer.get();
    lent_ = lend_recognizer(share_, MicShareMode::Lend, std::move(recognizer));
    set_mic_share(*share_, true);
  }
  std::vector<float> seconds(double s) { return std::vector<float>(static_cast<std::size_t>(s * 16'000), 0.1f); }

  base::ManualClock clock_;
  std::shared_ptr<MicShare> share_ = new_mic_share(clock_);
  testing::GuessRecognizer* guess_ = nullptr;
  std::unique_ptr<asr::Recognizer> lent_;
};

TEST_F(LentSteps, AGrowingStretchIsAskedAgainOnlyAfterAFurtherOneAndAHalfSeconds) {
  LentMemory memory;
  EXPECT_FALSE(lent_recognition_step(memory, *share_, 7, seconds(0.9), "ko")) << "under 1 s: never asked";
  EXPECT_TRUE(lent_recognition_step(memory, *share_, 7, seconds(1.2), "ko"));
  EXPECT_TRUE(lent_recognition_step(memory, *share_, 7, seconds(2.0), "ko"));
  EXPECT_TRUE(lent_recognition_step(memory, *share_, 7, seconds(2.8), "ko"));
  EXPECT_EQ(guess_->sizes(), (std::vector<std::size_t>{19'200, 44'800})) << "asked at 1.2 s and 2.8 s only";
  EXPECT_TRUE(lent_recognition_step(memory, *share_, 7, seconds(4.5), "ko"));
  EXPECT_EQ(guess_->sizes().size(), 3u) << "an earlier match needs no whole-stretch check";
  set_mic_share(*share_, false);
  EXPECT_FALSE(lent_recognition_step(memory, *share_, 8, seconds(2.0), "ko")) << "another stretch, share off";
}

TEST_F(LentSteps, AfterAnotherLanguageTheClosedStretchIsNotAskedAgainNearTheSameLength) {
  LentMemory memory;
  EXPECT_FALSE(lent_recognition_check(memory, 3, seconds(2.0), "en", *share_));
  EXPECT_EQ(memory.code, 1u);
  EXPECT_FALSE(lent_recognition_check(memory, 3, seconds(1.6), "en", *share_));
  EXPECT_FALSE(lent_recognition_check(memory, 3, seconds(3.4), "en", *share_));
  EXPECT_EQ(guess_->sizes().size(), 1u);
  EXPECT_TRUE(lent_recognition_check(memory, 4, seconds(2.0), "ko", *share_)) << "another stretch is asked";
}

TEST_F(LentSteps, TheOtherSideRunsOnlyWithoutMusicAndWithoutALentMicrophone) {
  OtherSideState state{.mode_mark = false, .has_pack = true};
  EXPECT_FALSE(other_side_may_run(false, share_.get())) << "lent";
  EXPECT_FALSE(other_side_if_free_idle(&state, false, share_.get()));
  set_mic_share(*share_, false);
  EXPECT_TRUE(other_side_may_run(false, share_.get()));
  EXPECT_TRUE(other_side_may_run(false, nullptr));
  EXPECT_FALSE(other_side_may_run(true, nullptr)) << "music";
  EXPECT_EQ(other_side_if_free_idle(&state, false, nullptr), &state);
  EXPECT_FALSE(other_side_if_free_idle(nullptr, false, nullptr)) << "no other side: none";
  state.mode_mark = true;
  EXPECT_FALSE(other_side_if_free_idle(&state, false, nullptr));
  const std::function<std::optional<int>()> probe = [] { return std::optional<int>(5); };
  EXPECT_EQ(other_side_probe_or_keep<int>(2, &state, true, nullptr, probe), 2) << "a pending probe is kept";
  EXPECT_EQ(other_side_probe_or_keep<int>(std::nullopt, &state, false, nullptr, probe), 5);
  EXPECT_EQ(other_side_probe_or_keep<int>(std::nullopt, &state, true, nullptr, probe), std::nullopt);
  EXPECT_EQ(other_side_probe_or_keep<int>(std::nullopt, nullptr, false, nullptr, probe), std::nullopt);
}

TEST(SpeakerAudio, AGrowingStretchGoesToTheSpeakersThreadEveryFurtherOneAndAHalfSeconds) {
  auto [tx, rx] = base::unbounded_channel<SpeakerRequest>();
  SpeakerMemory memory;
  const auto send = [&](double s, bool music = false, std::uint64_t line = 1) {
    send_speaker_audio(music, &tx, memory, line, std::vector<float>(static_cast<std::size_t>(s * 16'000)));
    std::vector<std::size_t> sent;
    while (auto request = rx.try_recv()) {
      const auto* audio = std::get_if<SpeakerRequest::StretchAudio>(&request->message);
      EXPECT_TRUE(audio);
      if (audio) sent.push_back(audio->samples.size());
    }
    return sent.size();
  };
  EXPECT_EQ(send(1.4), 0u);
  EXPECT_EQ(send(1.5), 1u);
  EXPECT_EQ(send(2.9), 0u);
  EXPECT_EQ(send(3.0), 1u);
  EXPECT_EQ(send(5.0, true), 0u) << "not while music plays";
  EXPECT_EQ(send(1.5, false, 2), 1u) << "a new line starts again";
  send_speaker_audio(false, nullptr, memory, 3, std::vector<float>(30'000));
}

TEST(CaptureInstants, ASamplePositionBecomesTheInstantItWasCaptured) {
  base::ManualClock clock;
  const CaptureStamp stamp{.captured = 32'000, .at = clock.now()};
  EXPECT_EQ(sample_instant(stamp, 16'000, 16'000), clock.now()) << "the last sample captured";
  EXPECT_EQ(sample_instant(stamp, 0, 16'000), clock.now() - 1s);
  EXPECT_EQ(sample_instant(stamp, 0, 40'000), clock.now()) << "nothing after it";
  EXPECT_FALSE(stretch_leaks(std::nullopt, stamp, 0, std::vector<float>(20'000, 0.1f)));
  const EchoLeak checking{.role = LeakRole::Checking, .levels = new_playback_levels(clock)};
  EXPECT_FALSE(stretch_leaks(checking, CaptureStamp{}, 0, std::vector<float>(20'000, 0.1f))) << "nothing received";
}

TEST(TurnTexts, TheLineIsComparedByteForByteWithBothTexts) {
  const TurnMatch match = turn_texts_match("Hello.", TurnTexts{.value = 4, .first = "Hello.", .second = "hello."});
  EXPECT_EQ(match.value, 4u);
  EXPECT_TRUE(match.first);
  EXPECT_FALSE(match.second);
}

}  // namespace
}  // namespace tavro::engine
