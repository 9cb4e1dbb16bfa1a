#include "viewing/file_captions/media_decode.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "viewing/file_captions/file_captions_run.h"
#include "viewing/file_captions/media_open.h"
#include "viewing/file_captions/testing/media_files.h"

namespace tavro::app::viewing {
namespace {

using testing::media_files;
using testing::run_text;

std::string word_of(const Result<std::vector<float>>& decoded) {
  return decoded ? "(" + std::to_string(decoded->size()) + " samples)" : decoded.error().message;
}

// reference_samples: how many samples FFmpeg's own command decodes from the first sound track of `file`.
std::uint64_t reference_samples(const std::filesystem::path& file) {
  const std::string bytes =
      run_text("ffmpeg -nostdin -v error -i '" + file.string() + "' -map 0:a:0 -ac 1 -f f32le - | wc -c");
  return std::stoull(bytes) / 4;
}

// SteppingClock: a clock that moves `step` on every reading, so that every packet's progress step is due.
class SteppingClock final : public base::Clock {
 public:
  explicit SteppingClock(base::Duration step) : step_(step) {}
  base::SteadyTime now() const override { return at_ += step_; }
  base::WallTime wall_now() const override { return base::WallTime{}; }
  void sleep_until(base::SteadyTime) override {}
  bool wait_until(std::unique_lock<std::mutex>&, std::condition_variable&, base::SteadyTime,
                  const std::function<bool()>& pred) override {
    return pred();
  }

 private:
  base::Duration step_;
  mutable base::SteadyTime at_{};
};

TEST(MediaDecode, EveryContainerDecodesToAsMany16kHzSamplesAsFfmpegDecodesAtItsRate) {
  struct Case {
    const char* file;
    unsigned rate;
  };
  const Case cases[] = {{"sound.wav", 44100}, {"adpcm.wav", 22050}, {"sound.flac", 44100}, {"sound.mp3", 44100},
                        {"sound.ogg", 44100}, {"sound.aac", 44100}, {"sound.m4a", 44100},  {"sound.mov", 44100},
                        {"sound.mkv", 44100}, {"sound.mka", 44100}, {"mono16k.wav", 16000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::filesystem::path file = media_files() / c.file;
    const auto decoded = media_decode(file, {});
    ASSERT_TRUE(decoded) << word_of(decoded);
    const std::uint64_t source = reference_samples(file);
    ASSERT_GT(source, c.rate);  // more than a second of sound
    // The resampler's output covers the whole input: ceil(input × 16000 / rate).
    const std::uint64_t expected = (source * kDecodedRate + c.rate - 1) / c.rate;
    EXPECT_EQ(decoded->size(), expected);
  }
}

TEST(MediaDecode, AJumpInTheTimeStampsOfMoreThanATenthOfASecondIsFilledWithExactlyTheMissingSilence) {
  struct Case {
    const char* file;
    std::size_t samples;
  };
  // Three seconds of sound; after its first 16,384 samples the time stamps jump.
  const Case cases[] = {{"mono16k.wav", 48'000}, {"jump-2.mkv", 48'000 + 32'000}, {"jump-0.1.mkv", 48'000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto decoded = media_decode(media_files() / c.file, {});
    ASSERT_TRUE(decoded) << word_of(decoded);
    EXPECT_EQ(decoded->size(), c.samples);
  }
  const auto jumped = media_decode(media_files() / "jump-2.mkv", {});
  const auto plain = media_decode(media_files() / "mono16k.wav", {});
  ASSERT_TRUE(jumped && plain);
  // The silence sits where the jump is, and the sound after it is the same sound.
  for (std::size_t i = 16'384; i < 16'384 + 32'000; ++i) ASSERT_EQ((*jumped)[i], 0.0f) << i;
  for (std::size_t i = 16'384; i < 48'000; i += 997) EXPECT_EQ((*jumped)[i + 32'000], (*plain)[i]) << i;
}

TEST(MediaDecode, ChannelsAreAveraged) {
  struct Case {
    const char* file;
    float level;
  };
  const Case cases[] = {{"stereo.wav", 0.2f}, {"six.wav", 0.35f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto decoded = media_decode(media_files() / c.file, {});
    ASSERT_TRUE(decoded) << word_of(decoded);
    ASSERT_EQ(decoded->size(), 16'000u);
    for (std::size_t i = 0; i < decoded->size(); i += 101) ASSERT_NEAR((*decoded)[i], c.level, 1e-6) << i;
  }
}

TEST(MediaDecode, ADamagedMp3GoesOnPastTheDamage) {
  const auto whole = media_decode(media_files() / "sound.mp3", {});
  const auto damaged = media_decode(media_files() / "damaged.mp3", {});
  ASSERT_TRUE(whole) << word_of(whole);
  ASSERT_TRUE(damaged) << word_of(damaged);
  // A few frames of 1,152 samples at 44.1 kHz are lost at most; the sound after them is there.
  EXPECT_GT(damaged->size(), whole->size() * 8 / 10);
  EXPECT_LE(damaged->size(), whole->size() + 16'000 / 10);
}

TEST(MediaDecode, FilesThatCannotBeDecodedAnswerTheirWords) {
  struct Case {
    const char* file;
    std::string_view word;
  };
  const Case cases[] = {{"missing.m4a", kUnreadable}, {"text.mp4", kUnsupported},  {"sound.aiff", kUnsupported},
                        {"video.mp4", kNoAudio},      {"empty.m4a", kUnsupported}, {"absurd-rate.wav", kUnsupported}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(word_of(media_decode(media_files() / c.file, {})), c.word);
  }
}

TEST(MediaDecode, MoreThanTheLimitIsTooLongAndALyingTimeStampAsksForNoSilenceBeyondIt) {
  struct Case {
    const char* file;
    double limit;
    std::string word;
  };
  const Case cases[] = {
      {"mono16k.wav", 3.0, "(48000 samples)"},                     // exactly the limit passes
      {"mono16k.wav", 2.99, std::string(kTooLong)},                // one packet beyond it does not
      {"jump-2.mkv", 4.0, std::string(kTooLong)},                  // the gap alone passes the limit: nothing is added
      {"jump-2.mkv", 5.0, "(80000 samples)"},                      // the gap and the rest fit
      {"jump-10800.mkv", kLongestSeconds, std::string(kTooLong)},  // three hours of silence never asked for
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " under " + std::to_string(c.limit));
    EXPECT_EQ(word_of(media_decode(media_files() / c.file, {.limit_seconds = c.limit})), c.word);
  }
}

TEST(MediaDecode, ACancelIsSeenBeforeTheNextPacket) {
  std::atomic<bool> cancel{true};
  EXPECT_EQ(word_of(media_decode(media_files() / "sound.flac", {.cancel = &cancel})), kCancelledWord);

  // Raised at the first progress report: the decoding ends before another packet.
  cancel = false;
  SteppingClock clock(std::chrono::seconds(1));
  std::vector<double> reports;
  const DecodeOptions options{.cancel = &cancel, .clock = &clock, .progress = [&](double decoded) {
                                reports.push_back(decoded);
                                cancel = true;
                              }};
  EXPECT_EQ(word_of(media_decode(media_files() / "sound.flac", options)), kCancelledWord);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_GT(reports[0], 0.0);
  EXPECT_LT(reports[0], 1.0);
}

TEST(MediaDecode, ProgressIsReportedAtMostOncePerQuarterSecondWithTheSecondsDecoded) {
  SteppingClock clock(std::chrono::milliseconds(100));
  std::vector<double> reports;
  const auto decoded = media_decode(media_files() / "mono16k.wav",
                                    {.clock = &clock, .progress = [&](double seconds) { reports.push_back(seconds); }});
  ASSERT_TRUE(decoded) << word_of(decoded);
  ASSERT_FALSE(reports.empty());
  for (std::size_t i = 1; i < reports.size(); ++i) EXPECT_GT(reports[i], reports[i - 1]);
  EXPECT_LE(reports.back(), 3.0);

  // A millisecond a reading: the whole file is read before a quarter of a second has passed.
  SteppingClock quick(std::chrono::milliseconds(1));
  std::vector<double> none;
  ASSERT_TRUE(media_decode(media_files() / "mono16k.wav",
                           {.clock = &quick, .progress = [&](double seconds) { none.push_back(seconds); }}));
  EXPECT_TRUE(none.empty()) << none.size() << " reports";
}

}  // namespace
}  // namespace tavro::app::viewing
