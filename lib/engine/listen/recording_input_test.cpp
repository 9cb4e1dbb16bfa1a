/*
 * Checks the replayed recording in its three forms: ended, looped and paced. The samples of ramp()
 * name their own position, so the first value of a chunk tells which chunk it is. Unpaced inputs
 * are read straight through; where a read sleeps, a second thread does it while the test advances
 * the manual clock.
 */
#include "engine/listen/recording_input.h"

#include <algorithm>
#include <thread>

#include <gtest/gtest.h>

#include "base/clock.h"

namespace tavro::engine {
namespace {

// Sample i holds i + 1: no sample is zero, so silent() cannot mistake audio for padding, and chunk
// k starts with 512 * k + 1.
Samples ramp(std::size_t n) {
  std::vector<float> samples(n);
  for (std::size_t i = 0; i < n; ++i) samples[i] = static_cast<float>(i + 1);
  return std::make_shared<const std::vector<float>>(std::move(samples));
}

bool silent(const std::vector<float>& chunk) {
  return std::all_of(chunk.begin(), chunk.end(), [](float x) { return x == 0.0f; });
}

TEST(RecordingInput, AnEndingRecordingGivesItsWholeChunksThenTwoSecondsOfSilenceThenNothing) {
  base::ManualClock clock;
  auto input =
      recording_input_open({.kind = AudioSourceKind::RecordingToEnd, .recording = ramp(1000), .paced = false}, clock);
  ASSERT_TRUE(input);
  EXPECT_EQ(input->audio_input_status(),
            (InputStatus{InputStatus::Started{.channels = 1, .rate = 16000, .name = "recording"}}));
  std::vector<std::vector<float>> chunks;
  // 1000 samples make ceil(1000 / 512) = 2 chunks, and 63 trailing ones bring the total to 65
  // reads.
  for (int i = 0; i < 65; ++i) {
    AudioRead read = input->audio_input_read();
    ASSERT_EQ(read.chunks.size(), 1u) << i;
    chunks.push_back(read.chunks[0]);
    // The poll after the last read is left out here because it is the one that answers Stopped,
    // which is checked below.
    if (i < 64) {
      EXPECT_FALSE(input->audio_input_status()) << i;
    }
  }
  EXPECT_EQ(chunks[0][0], 1.0f);
  EXPECT_EQ(chunks[0][511], 512.0f);
  for (std::size_t i = 1; i < chunks.size(); ++i) EXPECT_TRUE(silent(chunks[i])) << i;  // 488 left: silent
  EXPECT_EQ(input->audio_input_status(), (InputStatus{InputStatus::Stopped{.message = "end of the recording"}}));
  EXPECT_FALSE(input->audio_input_status());

  std::thread reader([&] { EXPECT_TRUE(input->audio_input_read().chunks.empty()); });
  clock.await_waiters(1);  // past the end a read waits 100 ms and gives nothing
  clock.advance(std::chrono::milliseconds(100));
  reader.join();
}

TEST(RecordingInput, ALoopPlaysTheRecordingThenItsGap) {
  // 1024 samples are 2 chunks and 100 ms of gap is 3.125 chunks, rounded up to 4. An empty loop
  // without a gap still has a period of 1.
  EXPECT_EQ(loop_period(1024, std::chrono::milliseconds(100)), 6u);
  EXPECT_EQ(loop_period(0, std::chrono::nanoseconds(0)), 1u);
  base::ManualClock clock;
  auto input = std::make_unique<RecordingInput>(
      RecordingInput::Setup{.samples = ramp(1024), .period = 6, .paced = false}, clock);
  std::vector<std::vector<float>> chunks;
  // Reads 0 and 1 play the recording, 2 to 5 are the gap, and 6 wraps round to chunk 0.
  for (int i = 0; i < 7; ++i) chunks.push_back(input->audio_input_read().chunks.at(0));
  EXPECT_EQ(chunks[0][0], 1.0f);
  EXPECT_EQ(chunks[1][0], 513.0f);
  for (int i = 2; i < 6; ++i) EXPECT_TRUE(silent(chunks[i])) << i;
  EXPECT_EQ(chunks[6], chunks[0]);
  EXPECT_FALSE(input->audio_input_status()) << "a read before the first poll means no Started";
}

TEST(RecordingInput, APacedReaderGetsWhatIsDueAndNoMore) {
  base::ManualClock clock;
  auto input = recording_input_open({.kind = AudioSourceKind::Recording, .recording = ramp(16000)}, clock);
  EXPECT_EQ(input->audio_input_read().chunks.size(), 1u) << "right after opening: exactly one chunk";

  std::vector<float> second;
  std::thread next([&] { second = input->audio_input_read().chunks.at(0); });
  clock.await_waiters(1);  // chunk 1 is due 32 ms after the start: the read sleeps until then
  clock.advance(std::chrono::milliseconds(32));
  next.join();
  EXPECT_EQ(second[0], 513.0f);

  clock.advance(std::chrono::milliseconds(300));  // fallen behind: every due chunk at once
  AudioRead read = input->audio_input_read();
  ASSERT_EQ(read.chunks.size(), 9u);  // floor(332 / 32) + 1 due, 2 read before
  EXPECT_EQ(read.chunks[0][0], 1025.0f);
  // Chunks 0 and 1 were read before, so the nine are chunks 2 to 10, and the last starts at sample
  // 10 * 512.
  EXPECT_EQ(read.chunks[8][0], 10.0f * 512.0f + 1.0f);
}

TEST(RecordingInput, OnlyRecordingKindsOpenHere) {
  base::ManualClock clock;
  EXPECT_FALSE(recording_input_open({.kind = AudioSourceKind::Microphone}, clock));
  EXPECT_FALSE(recording_input_open({.kind = AudioSourceKind::Phones}, clock));
  // No samples at all: the length counts as 0 and the input opens all the same. Its first chunk is
  // due at once.
  auto empty = recording_input_open({.kind = AudioSourceKind::Recording, .paced = false}, clock);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(silent(empty->audio_input_read().chunks.at(0)));
}

}  // namespace
}  // namespace tavro::engine
