#include "assist/own_voice/own_voice_play.h"

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::app::assist {
namespace {

using namespace std::chrono_literals;

// RecordingOutput: an output that takes chunks or refuses them, noting the hush count at each chunk and at
// the wait.
class RecordingOutput final : public speech::LinePlayer {
 public:
  explicit RecordingOutput(engine::Hush& hush) : hush_(hush) {}
  bool play(speech::AudioChunk chunk) override {
    counts_at_play.push_back(count());
    if (!usable) return false;
    played.push_back(chunk.samples.empty() ? -1.0f : chunk.samples.front());
    return true;
  }
  void wait() override {
    ++waits;
    count_at_wait = count();
  }
  void clear() override {}

  bool usable = true;
  std::vector<float> played;  // each chunk's first sample, which numbers it
  std::vector<std::uint64_t> counts_at_play;
  int waits = 0;
  std::uint64_t count_at_wait = 0;

 private:
  std::uint64_t count() {
    std::lock_guard lock(hush_.mutex);
    return hush_.count;
  }
  engine::Hush& hush_;
};

class OwnVoicePlay : public ::testing::Test {
 protected:
  // synthesis: `chunks` chunks numbered 1, 2, ...; the speaker is let go right after chunk `let_go_after` was
  // handed over (0: before the first).
  OwnVoiceSynthesize synthesis(int chunks, int let_go_after = -1) {
    return [this, chunks, let_go_after](std::string_view, const speech::ChunkSink& sink) -> speech::SpeechResult<void> {
      for (int n = 1; n <= chunks; ++n) {
        if (n - 1 == let_go_after) let_go();
        sink(speech::AudioChunk{std::vector<float>(480, static_cast<float>(n)), 24000});
        ++handed;
      }
      if (chunks == let_go_after) let_go();
      return {};
    };
  }
  void let_go() {
    std::lock_guard lock(state.mutex);
    state.stop = true;
    state.pending.reset();
  }
  void speak(const OwnVoiceSynthesize& synthesize) {
    read_aloud_speak_own(synthesize, "안녕하세요", output, state, hush, clock);
  }

  base::ManualClock clock;
  std::shared_ptr<engine::Hush> hush = std::make_shared<engine::Hush>();
  core::ReadAloudShared state;
  RecordingOutput output{*hush};
  int handed = 0;
};

TEST_F(OwnVoicePlay, ALetGoSpeakerQueuesNothingTakesNoHoldAndDoesNotWait) {
  speak(synthesis(3, 0));
  EXPECT_EQ(handed, 3) << "the synthesis runs on; its chunks are dropped";
  EXPECT_TRUE(output.played.empty());
  EXPECT_EQ(output.waits, 0);
  EXPECT_EQ(hush->count, 0u);
  EXPECT_FALSE(hush->quiet_until) << "no hush was ever taken";
}

TEST_F(OwnVoicePlay, LetGoAfterTheSecondChunkPlaysTwoUnderOneHoldEndedAfterTheWait) {
  speak(synthesis(5, 2));
  EXPECT_EQ(output.played, (std::vector<float>{1, 2}));
  EXPECT_EQ(output.counts_at_play, (std::vector<std::uint64_t>{1, 1})) << "hushed before the first chunk";
  EXPECT_EQ(output.waits, 1);
  EXPECT_EQ(output.count_at_wait, 1u) << "the hold lasts until the output has played";
  EXPECT_EQ(hush->count, 0u);
  ASSERT_TRUE(hush->quiet_until);
  EXPECT_EQ(*hush->quiet_until, clock.now() + engine::kHushTail);
}

TEST_F(OwnVoicePlay, ManyChunksRaiseTheHushOnce) {
  {
    std::lock_guard lock(hush->mutex);
    hush->count = 1;  // another speaker's hush stays open throughout
  }
  speak(synthesis(40));
  EXPECT_EQ(output.played.size(), 40u);
  EXPECT_EQ(output.counts_at_play, std::vector<std::uint64_t>(40, 2));
  EXPECT_EQ(hush->count, 1u) << "only this text's hold was ended";
}

TEST_F(OwnVoicePlay, AnOutputThatCannotPlayStillHushesAndEveryChunkIsFreed) {
  output.usable = false;
  speak(synthesis(3));
  EXPECT_EQ(output.counts_at_play, (std::vector<std::uint64_t>{1, 1, 1}));
  EXPECT_TRUE(output.played.empty());
  EXPECT_EQ(output.waits, 1);
  EXPECT_EQ(hush->count, 0u);
}

TEST_F(OwnVoicePlay, AFailedSynthesisEndsTheHoldItTook) {
  speak([](std::string_view, const speech::ChunkSink& sink) -> speech::SpeechResult<void> {
    sink(speech::AudioChunk{std::vector<float>(480, 1.0f), 24000});
    return std::unexpected(speech::SpeechError{});
  });
  EXPECT_EQ(output.played.size(), 1u);
  EXPECT_EQ(output.waits, 1);
  EXPECT_EQ(hush->count, 0u);
}

// The speaker is let go by its handle's thread between two chunks: the rest of the text is dropped, and the
// text's hold is ended.
TEST_F(OwnVoicePlay, ALetGoFromAnotherThreadStopsTheRestOfTheText) {
  std::atomic<bool> first_queued{false};
  std::thread handle([&] {
    while (!first_queued.load()) std::this_thread::yield();
    let_go();
  });
  speak([&](std::string_view, const speech::ChunkSink& sink) -> speech::SpeechResult<void> {
    for (int n = 1; n <= 200; ++n) {
      sink(speech::AudioChunk{std::vector<float>(48, static_cast<float>(n)), 24000});
      if (n == 1) {
        first_queued.store(true);
        handle.join();
      }
    }
    return {};
  });
  EXPECT_EQ(output.played, (std::vector<float>{1}));
  EXPECT_EQ(hush->count, 0u);
}

}  // namespace
}  // namespace tavro::app::assist
