#include "speech/korean/decoder.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/thread.h"
#include "speech/korean/generate.h"
#include "speech/korean/model_set.h"
#include "speech/testing/stepping_clock.h"
#include "test_paths.h"

namespace tavro::speech {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::Not;

const fs::path kDecoderFixtures = TAVRO_KOREAN_VOICE_FIXTURES;

// Frames whose first code tells them apart: frame f starts with f + 1 (the tiny decoder's samples of a frame are
// its first code / 2048).
std::vector<CodecFrame> numbered_frames(std::size_t count) {
  std::vector<CodecFrame> frames(count);
  for (std::size_t f = 0; f < count; ++f) {
    for (std::size_t c = 0; c < kFrameCodes; ++c) frames[f][c] = static_cast<std::int64_t>(100 * (f + 1) + c);
  }
  return frames;
}

// The first code of each of the chunk's 25 frames.
std::vector<std::int64_t> window_of(const CodeChunk& chunk) {
  std::vector<std::int64_t> firsts;
  for (std::size_t f = 0; f * kFrameCodes < chunk.codes.size(); ++f)
    firsts.push_back(chunk.codes[f * kFrameCodes] / 100 - 1);
  return firsts;
}

std::vector<std::int64_t> frames_from(std::int64_t first, std::int64_t last, std::size_t copies_of_last) {
  std::vector<std::int64_t> frames;
  for (std::int64_t f = first; f <= last; ++f) frames.push_back(f);
  frames.insert(frames.end(), copies_of_last, last);
  return frames;
}

TEST(CodeChunkMake, WindowsOfTwentyFiveFrames) {
  struct Case {
    std::size_t frames, sent, end;
    std::vector<std::int64_t> window;
    std::size_t context, fresh;
  };
  const Case cases[] = {
      {7, 0, 7, frames_from(0, 6, 18), 0, 7},       // a short line: one window at the end
      {15, 0, 10, frames_from(0, 9, 15), 0, 10},    // the first window
      {15, 10, 15, frames_from(0, 14, 10), 10, 5},  // the rest of a 15-frame line, all frames as context
      {30, 10, 30, frames_from(5, 29, 0), 5, 20},   // a steady window: no filler
      {31, 30, 31, frames_from(6, 30, 0), 24, 1},   // a last window of one fresh frame
  };
  for (const Case& c : cases) {
    const auto frames = numbered_frames(c.frames);
    const CodeChunk chunk = code_chunk_make(frames, c.sent, c.end);
    SCOPED_TRACE(::testing::Message() << c.frames << " frames, " << c.sent << " sent, up to " << c.end);
    ASSERT_EQ(chunk.codes.size(), kWindowFrames * kFrameCodes);
    EXPECT_EQ(window_of(chunk), c.window);
    EXPECT_EQ(chunk.context, c.context);
    EXPECT_EQ(chunk.fresh, c.fresh);
    EXPECT_EQ(chunk.codes[15], chunk.codes[0] + 15) << "a frame's 16 codes stay together";
  }
}

class DecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto decoder = session_load(kDecoderFixtures / "set", kDecoderFile);
    ASSERT_TRUE(decoder) << decoder.error().text;
    decoder_.emplace(std::move(*decoder));
  }

  // A generation of `count` numbered frames on the generation loop's chunk schedule.
  Generation frames_made(std::size_t count) {
    return [count](const DecoderFeed& feed) -> SpeechResult<GeneratedFrames> {
      const auto frames = numbered_frames(count);
      std::size_t sent = 0;
      for (std::size_t made = 1; made <= count; ++made) {
        if (made >= chunk_due(sent)) {
          TAVRO_TRY(feed(code_chunk_make(frames, sent, made)));
          sent = made;
        } else {
          TAVRO_TRY(feed(std::nullopt));
        }
      }
      if (sent < count) TAVRO_TRY(feed(code_chunk_make(frames, sent, count)));
      return GeneratedFrames{.frames = count, .seconds_per_frame = 0.25};
    };
  }

  // The decoder's own chunks, except that the second fails with "decoder output too short".
  ChunkDecode failing_at_second() {
    return [this, decodes = 0](const CodeChunk& chunk) mutable -> SpeechResult<AudioChunk> {
      if (++decodes == 2) return std::unexpected(SpeechError::synthesis("decoder output too short"));
      return decode_chunk(*decoder_, chunk);
    };
  }

  std::optional<runtime::Session> decoder_;
};

// Each frame's audio reaches the sink once, in order, on the calling thread, in the chunks of the schedule.
TEST_F(DecoderTest, EveryFrameIsDeliveredOnceInOrder) {
  struct Case {
    std::size_t frames;
    std::vector<std::size_t> chunks;  // samples per chunk
  };
  const Case cases[] = {{7, {13440}}, {15, {19200, 9600}}, {30, {19200, 38400}}, {31, {19200, 38400, 1920}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.frames << " frames");
    std::vector<float> samples;
    std::vector<std::size_t> chunks;
    std::vector<std::thread::id> threads;
    const ChunkSink sink = [&](AudioChunk chunk) {
      EXPECT_EQ(chunk.rate, 24000u);
      chunks.push_back(chunk.samples.size());
      threads.push_back(std::this_thread::get_id());
      samples_append(samples)(std::move(chunk));
    };
    auto stats = speak_with_decoder(*decoder_, sink, frames_made(c.frames));
    ASSERT_TRUE(stats) << stats.error().text;
    EXPECT_EQ(stats->frames, c.frames);
    EXPECT_EQ(stats->seconds_per_frame, 0.25);
    EXPECT_GE(stats->decoder_seconds, 0.0);
    EXPECT_EQ(chunks, c.chunks);
    EXPECT_THAT(threads, Not(Contains(Not(std::this_thread::get_id()))));
    ASSERT_EQ(samples.size(), c.frames * kFrameSamples);
    for (std::size_t f = 0; f < c.frames; ++f) {
      const float level = static_cast<float>(100 * (f + 1)) / 2048.0f;
      EXPECT_EQ(samples[f * kFrameSamples], level) << "frame " << f;
      EXPECT_EQ(samples[(f + 1) * kFrameSamples - 1], level) << "frame " << f;
    }
  }
}

TEST_F(DecoderTest, ALineWithoutChunksDecodesNothing) {
  int delivered = 0;
  std::vector<std::string> during;
  auto stats = speak_with_decoder(
      *decoder_, [&](AudioChunk) { ++delivered; },
      [&](const DecoderFeed&) {
        during = base::live_thread_names();
        return SpeechResult<GeneratedFrames>(GeneratedFrames{});
      });
  ASSERT_TRUE(stats);
  EXPECT_EQ(stats->frames, 0u);
  EXPECT_EQ(stats->decoder_seconds, 0.0);
  EXPECT_EQ(delivered, 0);
  EXPECT_THAT(during, Contains(std::string(kKoreanDecoderThread))) << "the decoder thread is named";
  EXPECT_THAT(base::live_thread_names(), Not(Contains(std::string(kKoreanDecoderThread)))) << "joined";
}

TEST_F(DecoderTest, ADecoderOutputOneSampleShortIsAnError) {
  auto short_decoder = session_load(kDecoderFixtures, "decoder_47999.onnx");
  ASSERT_TRUE(short_decoder) << short_decoder.error().text;
  const auto frames = numbered_frames(30);
  const CodeChunk steady = code_chunk_make(frames, 10, 30);
  ASSERT_EQ(steady.context, 5u);
  EXPECT_EQ(decode_chunk(*short_decoder, steady).error(), SpeechError::synthesis("decoder output too short"));
  auto audio = decode_chunk(*decoder_, steady);
  ASSERT_TRUE(audio) << audio.error().text;
  ASSERT_EQ(audio->samples.size(), 48000u - 9600u);
  EXPECT_EQ(audio->samples.front(), 1100.0f / 2048.0f) << "frame 10 starts at sample 9600";
  EXPECT_EQ(audio->samples.back(), 3000.0f / 2048.0f);
}

TEST_F(DecoderTest, DecoderSecondsAreTheMeanOfItsRuns) {
  // Every reading of the decoder thread moves 0.5 s: each run takes exactly 0.5 s.
  testing::SteppingClock clock(std::chrono::milliseconds(1), std::chrono::milliseconds(500));
  auto stats = speak_with_decoder(
      *decoder_, [](AudioChunk) {}, frames_made(31), clock);
  ASSERT_TRUE(stats) << stats.error().text;
  EXPECT_EQ(stats->decoder_seconds, 0.5);
}

// A decode error mid-line: what came before stays delivered, the line ends with the error, nothing follows.
TEST_F(DecoderTest, ADecodeErrorEndsTheLineKeepingWhatWasDelivered) {
  const ChunkDecode decode = failing_at_second();
  std::vector<std::size_t> chunks;
  const auto frames = numbered_frames(60);
  auto stats = speak_with_decoder(
      decode, [&](AudioChunk chunk) { chunks.push_back(chunk.samples.size()); },
      [&](const DecoderFeed& feed) -> SpeechResult<GeneratedFrames> {
        TAVRO_TRY(feed(code_chunk_make(frames, 0, 10)));
        while (chunks.empty()) TAVRO_TRY(feed(std::nullopt));
        TAVRO_TRY(feed(code_chunk_make(frames, 10, 30)));
        for (;;) {
          auto fed = feed(std::nullopt);
          if (!fed) return std::unexpected(fed.error());
          std::this_thread::yield();
        }
      });
  ASSERT_FALSE(stats);
  EXPECT_EQ(stats.error(), SpeechError::synthesis("decoder output too short"));
  EXPECT_EQ(chunks, std::vector<std::size_t>{19200});
}

// A decode error found while draining after a generation that went well is the line's result; the audio before it
// is delivered, nothing after it.
TEST_F(DecoderTest, AnErrorWhileDrainingIsTheLinesResult) {
  const ChunkDecode decode = failing_at_second();
  std::vector<std::size_t> chunks;
  const auto frames = numbered_frames(30);
  auto stats = speak_with_decoder(
      decode, [&](AudioChunk chunk) { chunks.push_back(chunk.samples.size()); },
      [&](const DecoderFeed& feed) -> SpeechResult<GeneratedFrames> {
        TAVRO_TRY(feed(code_chunk_make(frames, 0, 10)));
        TAVRO_TRY(feed(code_chunk_make(frames, 10, 30)));
        return GeneratedFrames{.frames = 30, .seconds_per_frame = 0.1};
      });
  ASSERT_FALSE(stats);
  EXPECT_EQ(stats.error(), SpeechError::synthesis("decoder output too short"));
  EXPECT_EQ(chunks, std::vector<std::size_t>{19200});
}

// A decoder thread that breaks down: the next chunk cannot be sent, and the line's result says the decoder failed.
TEST_F(DecoderTest, ADecoderThatThrowsFailsTheLine) {
  int decodes = 0;
  const ChunkDecode decode = [&](const CodeChunk& chunk) -> SpeechResult<AudioChunk> {
    if (++decodes == 2) throw std::runtime_error("broken");
    return decode_chunk(*decoder_, chunk);
  };
  const auto frames = numbered_frames(30);
  std::optional<SpeechError> generation_error;
  auto stats = speak_with_decoder(
      decode, [](AudioChunk) {},
      [&](const DecoderFeed& feed) -> SpeechResult<GeneratedFrames> {
        TAVRO_TRY(feed(code_chunk_make(frames, 0, 10)));
        for (;;) {
          auto fed = feed(code_chunk_make(frames, 10, 30));
          if (!fed) {
            generation_error = fed.error();
            return std::unexpected(fed.error());
          }
          std::this_thread::yield();
        }
      });
  ASSERT_TRUE(generation_error);
  EXPECT_EQ(*generation_error, SpeechError::synthesis("the Korean voice's decoder stopped"));
  ASSERT_FALSE(stats);
  EXPECT_EQ(stats.error(), SpeechError::synthesis("the Korean voice's decoder failed"));
}

// A generation error with the decoder healthy: the generation's error, and no audio after it.
TEST_F(DecoderTest, AGenerationErrorDropsTheAudioStillDecoding) {
  int delivered = 0;
  const auto frames = numbered_frames(10);
  auto stats = speak_with_decoder(
      *decoder_, [&](AudioChunk) { ++delivered; },
      [&](const DecoderFeed& feed) -> SpeechResult<GeneratedFrames> {
        TAVRO_TRY(feed(code_chunk_make(frames, 0, 10)));
        return std::unexpected(SpeechError::synthesis("talker output missing"));
      });
  ASSERT_FALSE(stats);
  EXPECT_EQ(stats.error(), SpeechError::synthesis("talker output missing"));
  EXPECT_LE(delivered, 1) << "at most what the feed picked up before the error";
}

}  // namespace
}  // namespace tavro::speech
