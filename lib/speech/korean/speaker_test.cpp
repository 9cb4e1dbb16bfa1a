/*
 * Runs the speaker on the fixture set from loading to stopping, with one stop flag shared by three
 * readings of the same line, and checks that a failed load passes its error through.
 */
#include "speech/korean/speaker.h"

#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "speech/korean/decoder.h"
#include "test_paths.h"

namespace tavro::speech {
namespace {

const std::filesystem::path kSpeakerFixtures = TAVRO_KOREAN_VOICE_FIXTURES;

TEST(KoreanSpeaker, ReadsALineUntilStopped) {
  auto voice = korean_speaker_load(kSpeakerFixtures / "set");
  ASSERT_TRUE(voice) << voice.error().text;
  ASSERT_NE(*voice, nullptr);
  EXPECT_GT((*voice)->seconds_per_frame(), 0.0) << "measured at load";
  EXPECT_EQ(runtime::accelerator_fmt((*voice)->accelerator()), "CPU");

  base::StopFlag stop{false};
  std::vector<float> samples;
  ASSERT_TRUE((*voice)->speak("aaaaaaaaaaaaaaaaaaaa", samples_append(samples), stop));
  // The full line is 30 frames, the measure for the stopped reading below.
  EXPECT_EQ(samples.size(), 30u * kFrameSamples);

  // Raised at the first chunk: nothing after it, and the line still ends well.
  std::vector<std::size_t> chunks;
  ASSERT_TRUE((*voice)->speak(
      "aaaaaaaaaaaaaaaaaaaa",
      [&](AudioChunk chunk) {
        chunks.push_back(chunk.samples.size());
        // Raised inside the sink, after the first chunk of 10 frames has arrived; the other 20 are
        // never delivered.
        stop.store(true);
      },
      stop));
  EXPECT_EQ(chunks, std::vector<std::size_t>{10 * kFrameSamples});

  // The flag is still raised from the reading before, so no chunk arrives, yet speak reports
  // success.
  int delivered = 0;
  ASSERT_TRUE((*voice)->speak(
      "aaaaaaaaaaaaaaaaaaaa", [&](AudioChunk) { ++delivered; }, stop));
  EXPECT_EQ(delivered, 0) << "raised before the line";
}

TEST(KoreanSpeaker, ALoadFailureIsPassedOn) {
  auto voice = korean_speaker_load(kSpeakerFixtures / "missing");
  ASSERT_FALSE(voice);
  EXPECT_EQ(voice.error().text, "the Korean voice runs only under CUDA or with code_predictor_cache.onnx");
}

}  // namespace
}  // namespace tavro::speech
