/*
 * Feeds buffers of known length to the pace and checks when its fragment length flips and how many
 * bytes that length comes to. Time passes only through the byte counts, so no clock or audio
 * server is involved.
 */
#include "platform/linux/pulse_fragments.h"

#include <vector>

#include <gtest/gtest.h>

namespace tavro::platform::pulse {
namespace {

constexpr std::uint64_t kStereoFloat48k = 48000 * 2 * 4;  // bytes a second

// The vector's bytes start at zero, which is what counts as silence; 40 ms is 15,360 bytes.
std::vector<std::byte> silence_of(std::uint32_t ms) { return std::vector<std::byte>(kStereoFloat48k * ms / 1000); }

TEST(FragmentPace, GoesLongAfterTwoSecondsOfDigitalSilenceAndShortAtTheFirstSound) {
  FragmentPace pace(kStereoFloat48k);
  EXPECT_EQ(pace.fragment_ms(), kShortFragmentMs);
  const auto block = silence_of(40);
  for (int i = 0; i < 49; ++i) ASSERT_FALSE(pace.heard(block)) << i;  // 1,960 ms
  EXPECT_FALSE(pace.long_fragments());
  EXPECT_TRUE(pace.heard(block)) << "the 2,000th ms";
  EXPECT_EQ(pace.fragment_ms(), kLongFragmentMs);
  EXPECT_FALSE(pace.heard(block)) << "asked once";

  auto sound = silence_of(128);
  sound.back() = std::byte{1};  // one bit of its last sample
  EXPECT_TRUE(pace.heard(sound));
  EXPECT_EQ(pace.fragment_ms(), kShortFragmentMs);
  EXPECT_FALSE(pace.heard(sound)) << "already short";
}

TEST(FragmentPace, SoundStartsTheSilenceAgainAndAnEmptyBufferChangesNothing) {
  FragmentPace pace(kStereoFloat48k);
  EXPECT_FALSE(pace.heard(silence_of(1500)));
  auto sound = silence_of(10);
  sound[3] = std::byte{0x80};  // a negative zero is sound too: only zero bytes are silence
  EXPECT_FALSE(pace.heard(sound));
  EXPECT_FALSE(pace.heard(silence_of(1500)));
  EXPECT_FALSE(pace.long_fragments()) << "1.5 s, then 1.5 s: never 2 s in a row";
  EXPECT_FALSE(pace.heard({}));
  // 1,500 ms and 500 ms reach the threshold exactly, which shows that the empty buffer between
  // them neither reset the count nor added to it.
  EXPECT_TRUE(pace.heard(silence_of(500)));
  EXPECT_FALSE(pace.heard({}));
  EXPECT_TRUE(pace.long_fragments());
}

TEST(FragmentPace, FragmentsAreWholeFramesOfTheStream) {
  struct Case {
    std::uint64_t bytes_per_second;
    std::size_t frame;
    std::uint32_t short_bytes;
    std::uint32_t long_bytes;
  };
  // In the 16-bit mono case the long length is 11,289.6 bytes: the division drops the fraction and
  // the frame rounding one more byte, giving 11,288.
  for (const Case& c : {
           Case{kStereoFloat48k, 8, 24576, 49152},
           Case{44100 * 2, 2, 5644, 11288},       // 5,644.8 bytes in 64 ms of 16-bit mono
           Case{44100 * 3 * 2, 6, 16932, 33864},  // 24-bit stereo: 16,934.4 rounded down to whole frames
           Case{10, 8, 8, 8},                     // never less than one frame
       }) {
    FragmentPace pace(c.bytes_per_second);
    EXPECT_EQ(pace.fragment_bytes(c.frame), c.short_bytes) << c.bytes_per_second;
    // Two seconds in a single buffer meet the threshold at once, so the second size checked is the
    // long one.
    ASSERT_TRUE(pace.heard(std::vector<std::byte>(c.bytes_per_second * 2)));
    EXPECT_EQ(pace.fragment_bytes(c.frame), c.long_bytes) << c.bytes_per_second;
  }
}

}  // namespace
}  // namespace tavro::platform::pulse
