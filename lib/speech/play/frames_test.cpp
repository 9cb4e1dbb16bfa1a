/*
 * Checks the encodings, the choice of a writer and the two buffer fills against exact expected
 * values. The tests are mostly tables of cases, and the fills work on buffers preset to a value
 * that is not silence, so a place left unwritten shows. Queue sizes are checked after each fill,
 * because taking too many or too few samples would shift the speech even where the buffer looks
 * right.
 */
#include "speech/play/frames.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::speech {
namespace {

using platform::DeviceEncoding;
using platform::DeviceFormat;

// The buffer has exactly encoding_bytes(encoding) bytes, so comparing the whole vector checks the
// width of the encoding as well as its content.
std::vector<std::uint8_t> encoded(SampleEncoding encoding, float x) {
  std::vector<std::byte> out(encoding_bytes(encoding));
  sample_encode(encoding, x, out.data());
  std::vector<std::uint8_t> bytes;
  for (auto b : out) bytes.push_back(static_cast<std::uint8_t>(b));
  return bytes;
}

TEST(SampleEncode, ClampsRoundsAndWritesLittleEndian) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    SampleEncoding encoding;
    float x;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {SampleEncoding::I16, 1.5f, {0xFF, 0x7F}},   // clamped to 32767
      {SampleEncoding::I16, -1.0f, {0x01, 0x80}},  // -32767, not -32768
      {SampleEncoding::I16, 0.5f, {0x00, 0x40}},   // 16383.5 rounds away from zero
      {SampleEncoding::I16, -0.5f, {0x00, 0xC0}},  // -16384
      {SampleEncoding::I16, nan, {0x00, 0x00}},
      {SampleEncoding::I16, -inf, {0x00, 0x00}},
      {SampleEncoding::I24, 1.5f, {0xFF, 0xFF, 0x7F}},   // 8388607
      {SampleEncoding::I24, -1.0f, {0x01, 0x00, 0x80}},  // -8388607
      {SampleEncoding::I24, nan, {0x00, 0x00, 0x00}},
      {SampleEncoding::I32, 1.0f, {0xFF, 0xFF, 0xFF, 0x7F}},
      {SampleEncoding::I32, -2.0f, {0x01, 0x00, 0x00, 0x80}},
      {SampleEncoding::I32, inf, {0x00, 0x00, 0x00, 0x00}},
      {SampleEncoding::F32, 2.0f, {0x00, 0x00, 0x80, 0x3F}},  // 1.0f
      {SampleEncoding::F32, 0.25f, {0x00, 0x00, 0x80, 0x3E}},
      {SampleEncoding::F32, nan, {0x00, 0x00, 0x00, 0x00}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encoded(c.encoding, c.x), c.bytes) << static_cast<int>(c.encoding) << " " << c.x;
  }
}

TEST(FrameWriterFor, ChoosesTheEncodingAndTheRightChannel) {
  constexpr std::uint32_t kFront = platform::kSpeakerFrontLeft | platform::kSpeakerFrontRight;
  // Six positions for the six-channel case below; since both front bits are among them, its right
  // channel is 1.
  constexpr std::uint32_t k51 = kFront | platform::kSpeakerFrontCenter | platform::kSpeakerLowFrequency |
                                platform::kSpeakerRearLeft | platform::kSpeakerRearRight;
  struct Case {
    DeviceFormat format;
    std::optional<FrameWriter> writer;
  };
  // The format's name plays no part in the choice and serves as the failure message. The refused
  // rows each break one condition: an encoding of Other, no channels, or no rate.
  const Case cases[] = {
      {{DeviceEncoding::F32, "float32le", 2, 48000, kFront}, FrameWriter{2, 0, 1, 48000, SampleEncoding::F32}},
      {{DeviceEncoding::S16, "s16le", 6, 44100, k51}, FrameWriter{6, 0, 1, 44100, SampleEncoding::I16}},
      {{DeviceEncoding::S24, "s24le", 2, 48000, 0}, FrameWriter{2, 0, 1, 48000, SampleEncoding::I24}},
      {{DeviceEncoding::S32, "s32le", 1, 16000, platform::kSpeakerFrontCenter},
       FrameWriter{1, 0, 0, 16000, SampleEncoding::I32}},
      {{DeviceEncoding::F32, "float32le", 2, 48000, platform::kSpeakerFrontRight | platform::kSpeakerRearLeft},
       FrameWriter{2, 0, 0, 48000, SampleEncoding::F32}},
      {{DeviceEncoding::Other, "s24-32le", 2, 48000, kFront}, std::nullopt},
      {{DeviceEncoding::Other, "u8", 2, 48000, kFront}, std::nullopt},
      {{DeviceEncoding::F32, "float32le", 0, 48000, 0}, std::nullopt},
      {{DeviceEncoding::F32, "float32le", 2, 0, kFront}, std::nullopt},
  };
  // The comparison covers all fields of FrameWriter through its defaulted operator, and two empty
  // optionals count as equal.
  for (const auto& c : cases) EXPECT_EQ(frame_writer_for(c.format), c.writer) << c.format.name;
}

// The division drops a remainder shorter than a float: 27 bytes give 6 floats. Copying the bytes
// straight into floats relies on a little-endian host, since frames_write puts the low byte first.
std::vector<float> as_floats(const std::vector<std::byte>& bytes) {
  std::vector<float> out(bytes.size() / 4);
  std::memcpy(out.data(), bytes.data(), out.size() * 4);
  return out;
}

TEST(FramesWrite, PutsEachSampleInTheFrontChannelsOnly) {
  struct Case {
    FrameWriter writer;
    std::vector<float> frames;  // expected, for queued 0.5 and -0.25 and then an empty queue
  };
  // Each row holds three frames for two queued samples, so the third frame shows what an empty
  // queue writes. The six-channel row therefore has 18 values, with sound in the first two of each
  // six.
  const Case cases[] = {
      {{2, 0, 1, 48000, SampleEncoding::F32}, {0.5f, 0.5f, -0.25f, -0.25f, 0, 0}},
      {{6, 0, 1, 48000, SampleEncoding::F32}, {0.5f, 0.5f, 0, 0, 0, 0, -0.25f, -0.25f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {{1, 0, 0, 48000, SampleEncoding::F32}, {0.5f, -0.25f, 0}},
      {{2, 0, 0, 48000, SampleEncoding::F32}, {0.5f, 0, -0.25f, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    // The queue is made anew for each case because the fill empties it.
    std::deque<float> queue{0.5f, -0.25f};
    // The preset 0x55 bytes reveal anything the fill does not touch. The 3 extra bytes are fewer
    // than the smallest frame here, 4 bytes, so they must be zeroed without taking a sample.
    std::vector<std::byte> buffer(c.frames.size() * 4 + 3, std::byte{0x55});  // 3 bytes: no whole frame
    frames_write(c.writer, buffer, queue, false);
    auto floats = as_floats(buffer);
    EXPECT_EQ(floats, c.frames) << c.writer.channels << " channels, right " << c.writer.right;
    EXPECT_EQ(buffer.back(), std::byte{0}) << "the remainder is zeroed";
    EXPECT_TRUE(queue.empty());
  }
}

TEST(FramesWrite, HoldWritesSilenceAndKeepsTheQueue) {
  std::deque<float> queue{0.5f, 0.5f};
  // Two frames of two 16-bit channels, 8 bytes in all. Both queued samples would fit, so a queue
  // that keeps its size proves that the hold took nothing.
  std::vector<std::byte> buffer(2 * 2 * 2, std::byte{0x55});
  frames_write({2, 0, 1, 48000, SampleEncoding::I16}, buffer, queue, true);
  EXPECT_EQ(buffer, std::vector<std::byte>(8, std::byte{0}));
  EXPECT_EQ(queue.size(), 2u);
}

TEST(FloatsWrite, ShortLastFrameAndNonFiniteSamples) {
  // One sample for each of the three frames: NaN gives a silent first frame, 0.75 fills two
  // channels of the second, and 0.5 reaches only the left channel of the short last one.
  std::deque<float> queue{std::numeric_limits<float>::quiet_NaN(), 0.75f, 0.5f};
  std::vector<float> buffer(7, 9.0f);  // three frames of 3 channels, the last one holds a single channel
  floats_write(buffer, 3, 0, 1, queue, false);
  EXPECT_THAT(buffer, ::testing::ElementsAre(0, 0, 0, 0.75f, 0.75f, 0, 0.5f));
  EXPECT_TRUE(queue.empty());

  std::deque<float> held{0.5f};
  std::vector<float> silent(4, 9.0f);
  // A channel count of 0 is treated as 1; a step of 0 would never end the loop. All four floats
  // are cleared from 9 to 0 while the held sample stays queued.
  floats_write(silent, 0, 0, 0, held, true);  // no channel count: one channel
  EXPECT_THAT(silent, ::testing::Each(0.0f));
  EXPECT_EQ(held.size(), 1u);
}

}  // namespace
}  // namespace tavro::speech
