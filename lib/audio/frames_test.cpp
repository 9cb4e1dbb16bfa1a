/*
 * Checks that sample conversion gives exact values and that a converter cuts its stream into
 * blocks without losing its place. The AppendMono tests lay typed values out as raw bytes with
 * bytes_of, run them through append_mono by way of mono and compare exactly, first with written
 * results, then bit for bit with plain_average, a second and simpler implementation of the same
 * rule. The MonoBlocksTest cases push buffers through a converter into a channel of four blocks
 * and read the outcome from the receiver, the pending count and the dropped counter.
 */
#include "audio/frames.h"

#include <cstring>
#include <limits>
#include <span>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::audio {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Copies the values' object representation, so the bytes are in native order, as append_mono
// expects them.
template <class T>
std::vector<std::byte> bytes_of(std::span<const T> values) {
  std::vector<std::byte> out(values.size_bytes());
  // An empty vector or span may hand out a null pointer, which memcpy must not be given even for
  // zero bytes.
  if (!values.empty()) std::memcpy(out.data(), values.data(), out.size());
  return out;
}
// Callers name T, because the literals alone would be int and give four-byte samples on the usual
// platforms.
template <class T>
std::vector<std::byte> bytes_of(std::initializer_list<T> values) {
  return bytes_of(std::span<const T>(values.begin(), values.size()));
}

// The output starts empty, so the result is just what this one append_mono call added; the
// returned frame count is not looked at.
std::vector<float> mono(SampleFormat format, std::uint16_t channels, const std::vector<std::byte>& bytes) {
  std::vector<float> out;
  append_mono(format, channels, bytes, out);
  return out;
}

TEST(AppendMono, ScalesEachFormatByAPowerOfTwo) {
  struct Row {
    SampleFormat format;
    std::vector<std::byte> bytes;
    std::vector<float> expected;
  };
  // One channel makes the averaging factor 1, so each expected value is the bare conversion. The
  // comparison can be exact because dividing by a power of two does not round these values: i16
  // 16384 / 32768 is 0.5, and u8 192 gives (192 - 128) / 128 = 0.5.
  const Row rows[] = {
      {SampleFormat::I8, bytes_of<std::int8_t>({-128, 0, 64, 127}), {-1.0f, 0.0f, 0.5f, 127.0f / 128}},
      {SampleFormat::I16, bytes_of<std::int16_t>({-32768, 16384, 32767}), {-1.0f, 0.5f, 32767.0f / 32768}},
      {SampleFormat::I24, bytes_of<std::int32_t>({8388607, -8388608, 4194304}), {8388607.0f / 8388608, -1.0f, 0.5f}},
      // The top byte does not count: bit 23 carries the sign.
      {SampleFormat::I24, bytes_of<std::uint32_t>({0xFF400000u, 0x00800000u}), {0.5f, -1.0f}},
      {SampleFormat::I32, bytes_of<std::int32_t>({std::numeric_limits<std::int32_t>::min(), 1 << 30}), {-1.0f, 0.5f}},
      {SampleFormat::U8, bytes_of<std::uint8_t>({0, 128, 192, 255}), {-1.0f, 0.0f, 0.5f, 127.0f / 128}},
      {SampleFormat::U16, bytes_of<std::uint16_t>({0, 32768, 49152}), {-1.0f, 0.0f, 0.5f}},
      {SampleFormat::F32, bytes_of<float>({0.25f, -1.5f}), {0.25f, -1.5f}},
      {SampleFormat::F64, bytes_of<double>({0.1, -0.5}), {static_cast<float>(0.1), -0.5f}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(mono(row.format, 1, row.bytes), row.expected) << platform::sample_format_name(row.format);
  }
}

TEST(AppendMono, AveragesWholeFramesOnly) {
  // 0.5 and -0.5 cancel within one frame.
  EXPECT_THAT(mono(SampleFormat::I16, 2, bytes_of<std::int16_t>({16384, -16384})), ElementsAre(0.0f));
  // The expected value multiplies by 1.0f / 3 instead of dividing by 3, since the two can round
  // differently and ElementsAre compares floats exactly.
  EXPECT_THAT(mono(SampleFormat::F32, 3, bytes_of<float>({0.3f, 0.6f, 0.9f, 3.0f, 0.0f, 0.0f})),
              ElementsAre((0.3f + 0.6f + 0.9f) * (1.0f / 3), 1.0f));
  // Seven stereo samples are three frames; the seventh sample waits for nothing and is ignored.
  EXPECT_EQ(mono(SampleFormat::I16, 2, bytes_of<std::int16_t>({1, 1, 2, 2, 3, 3, 4})).size(), 3u);
  // A trailing partial sample is ignored as well.
  auto odd = bytes_of<std::int16_t>({16384});
  // Three bytes now hold one whole 16-bit sample and half of another; only 16384 / 32768 = 0.5
  // comes out.
  odd.push_back(std::byte{7});
  EXPECT_THAT(mono(SampleFormat::I16, 1, odd), ElementsAre(0.5f));
  EXPECT_THAT(mono(SampleFormat::I16, 0, bytes_of<std::int16_t>({1, 2})), IsEmpty()) << "no channels";
  for (auto refused : {SampleFormat::I64, SampleFormat::U24, SampleFormat::U32, SampleFormat::U64}) {
    EXPECT_FALSE(is_accepted_format(refused));
    // Sixteen bytes are at least two whole samples in each of these formats, so the empty result
    // comes from the refusal and not from a short buffer.
    EXPECT_THAT(mono(refused, 1, std::vector<std::byte>(16)), IsEmpty());
  }
}

// The rule itself, one frame at a time: the channels converted, added from zero in channel order, times 1/C.
template <class T>
std::vector<float> plain_average(const std::vector<T>& samples, std::uint16_t channels, float (*convert)(T)) {
  std::vector<float> out;
  const float scale = 1.0f / static_cast<float>(channels);
  // A frame is taken only when all its channels are there. The channel count must be at least 1,
  // or f would never advance.
  for (std::size_t f = 0; f + channels <= samples.size(); f += channels) {
    float sum = 0.0f;
    for (std::uint16_t c = 0; c < channels; ++c) sum += convert(samples[f + c]);
    out.push_back(sum * scale);
  }
  return out;
}

// Compares bytes because == on floats calls -0.0 and +0.0 equal, which would hide a wrong sign of
// zero. The empty check keeps possibly null pointers away from memcmp.
bool same_bits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

// The common device formats go four frames at a time; every length, and so every split between the fast part
// and the rest, gives the bits of the plain rule (-0.0 included, which the sum from zero turns into +0.0).
TEST(AppendMono, FastPathsGiveTheBitsOfThePlainRule) {
  // The values are picked for rounding and sign: a leading pair of -0.0, the subnormal 1e-41f, and
  // 3.0e38f close to the largest float, next to small values that vanish when added to it.
  const std::vector<float> floats = {-0.0f, -0.0f, 0.1f,   -0.7f, 1e-41f, 3.0e38f, 3.0e38f, -1.0f, 0.5f, 0.25f,
                                     1.0f,  -1.0f, 0.333f, 0.2f,  -0.0f,  0.0f,    7.5f,    -2.5f, 0.9f};
  // Must be at least as long as the float list, because the loop below cuts prefixes of both with
  // the same n; each has 19 entries.
  const std::vector<std::int16_t> words = {-32768, 32767, -1, 1, 0, 0,  12345,  -12345, 100,  200,
                                           -300,   400,   7,  8, 9, 10, -32768, -32768, 32767};
  for (std::uint16_t channels : {1, 2, 3}) {
    // Every prefix from 0 to 19 samples is tried. In mono, 19 samples are four groups of four and
    // a rest of three; in stereo they are nine frames, so two groups, one more frame and an
    // ignored sample.
    for (std::size_t n = 0; n <= floats.size(); ++n) {
      const std::vector<float> f(floats.begin(), floats.begin() + static_cast<std::ptrdiff_t>(n));
      const std::vector<std::int16_t> w(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(n));
      const std::vector<std::byte> fb = bytes_of(std::span<const float>(f));
      const std::vector<std::byte> wb = bytes_of(std::span<const std::int16_t>(w));
      EXPECT_TRUE(same_bits(mono(SampleFormat::F32, channels, fb),
                            plain_average<float>(f, channels, [](float s) { return s; })))
          << "f32, " << channels << " channels, " << n << " samples";
      EXPECT_TRUE(same_bits(
          mono(SampleFormat::I16, channels, wb),
          plain_average<std::int16_t>(w, channels, [](std::int16_t s) { return static_cast<float>(s) * 0x1p-15f; })))
          << "i16, " << channels << " channels, " << n << " samples";
    }
  }
  // A buffer need not be aligned to its sample size.
  std::vector<std::byte> shifted(1 + 8 * sizeof(float));
  // Starting one byte into the vector's storage leaves the floats misaligned, so reading them
  // through a plain float pointer would not be valid.
  std::memcpy(shifted.data() + 1, floats.data(), 8 * sizeof(float));
  std::vector<float> out;
  append_mono(SampleFormat::F32, 2, std::span<const std::byte>(shifted).subspan(1), out);
  EXPECT_TRUE(same_bits(
      out, plain_average<float>(std::vector<float>(floats.begin(), floats.begin() + 8), 2, [](float s) { return s; })));
}

class MonoBlocksTest : public ::testing::Test {
 protected:
  // The structured bindings shadow the members of the same names, hence the explicit this. Four
  // places are few enough for a test to fill the channel.
  MonoBlocksTest() {
    auto [tx, rx] = base::bounded_channel<Block>(4);
    this->tx = std::move(tx);
    this->rx = std::move(rx);
  }

  // Passes a copy of the fixture's sender and shares its counter, so a test can make several
  // converters. A refused combination throws from value() and fails the test.
  MonoBlocks make(SampleFormat format, std::uint16_t channels, std::uint32_t rate) {
    return MonoBlocks::create(format, channels, rate, tx, dropped).value();
  }

  base::Sender<Block> tx;
  base::Receiver<Block> rx;
  DroppedCounter dropped = std::make_shared<std::atomic<std::uint64_t>>(0);
};

// Each case changes one argument of I16, two channels and 48000 Hz, which the resampling test
// below shows to be accepted, so a refusal has a single cause.
TEST_F(MonoBlocksTest, RefusesWhatItCannotConvert) {
  EXPECT_FALSE(MonoBlocks::create(SampleFormat::I16, 0, 48000, tx, dropped)) << "no channels";
  EXPECT_FALSE(MonoBlocks::create(SampleFormat::I16, 2, 44101, tx, dropped)) << "no resampler";
  EXPECT_FALSE(MonoBlocks::create(SampleFormat::U32, 2, 48000, tx, dropped)) << "format";
  EXPECT_FALSE(MonoBlocks::create(SampleFormat::I16, 2, 48000, tx, nullptr)) << "no counter";
}

TEST_F(MonoBlocksTest, SendsFullBlocksAndKeepsTheRest) {
  // At 16000 Hz in and out the samples arrive with their values unchanged, so each value tells its
  // position in the input.
  auto blocks = make(SampleFormat::F32, 1, 16000);
  std::vector<float> samples(1000);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<float>(i);
  push_frames(blocks, std::as_bytes(std::span<const float>(samples)));
  auto first = rx.try_recv();
  ASSERT_TRUE(first);
  ASSERT_EQ(first->size(), kBlockSamples);
  EXPECT_EQ(first->back(), 511.0f);
  EXPECT_FALSE(rx.try_recv()) << "488 samples wait for the next buffer";
  EXPECT_EQ(blocks.pending(), 488u);

  // 488 pending samples and 24 new ones make exactly 512, so the second block runs from 512 to 999
  // and then from 0 to 23.
  push_frames(blocks, std::as_bytes(std::span<const float>(samples).first(24)));
  auto second = rx.try_recv();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->front(), 512.0f) << "the pending samples open the next block";
  EXPECT_EQ(second->back(), 23.0f);
  EXPECT_EQ(dropped->load(), 0u);
}

TEST_F(MonoBlocksTest, ResamplesStereoToSixteenKilohertz) {
  auto blocks = make(SampleFormat::I16, 2, 48000);
  // 480 stereo frames are 10 ms at 48000 Hz; a hundred such buffers make the second.
  std::vector<std::int16_t> buffer(2 * 480, 8192);
  for (int i = 0; i < 100; ++i) {
    push_frames(blocks, std::as_bytes(std::span<const std::int16_t>(buffer)));
    // Emptying the channel after each buffer matters: it holds four blocks, so most of the 31
    // would otherwise be dropped and counted.
    while (rx.try_recv()) {
    }
  }
  // One second: (19 + 48000 - 41) / 3 + 1 = 15993 outputs, 31 blocks and 121 pending; none dropped.
  EXPECT_EQ(blocks.pending(), 121u);
  EXPECT_EQ(dropped->load(), 0u);
}

TEST_F(MonoBlocksTest, DropsAndCountsWhatTheChannelRefuses) {
  auto blocks = make(SampleFormat::F32, 1, 16000);
  // Whole multiples of 512 leave nothing pending, so each later push of one block causes exactly
  // one send attempt.
  std::vector<float> six_blocks(6 * kBlockSamples, 0.25f);
  push_frames(blocks, std::as_bytes(std::span<const float>(six_blocks)));
  EXPECT_EQ(rx.size(), 4u);
  EXPECT_EQ(dropped->load(), 2u) << "one per block that found the channel full";

  (void)rx.try_recv();
  std::vector<float> one_block(kBlockSamples, 0.5f);
  push_frames(blocks, std::as_bytes(std::span<const float>(one_block)));
  EXPECT_EQ(rx.size(), 4u) << "sending resumes once there is room";
  EXPECT_EQ(dropped->load(), 2u);

  // Gives up the receiver while the converter still holds its sender.
  rx.reset();
  push_frames(blocks, std::as_bytes(std::span<const float>(one_block)));
  EXPECT_EQ(dropped->load(), 3u) << "a closed channel drops as well, without blocking";
}

}  // namespace
}  // namespace tavro::audio
