/*
 * Runs media_open and media_length over sample files and track_length over hand-built tracks.
 * Files that open are checked for the chosen stream, its codec and rate, and a length held against
 * ffprobe's. Files that do not open must give the same failure word through both functions, since
 * media_length passes media_open's error on unchanged. The arithmetic from frames to seconds is
 * tested apart from FFmpeg, so odd counts and time bases need no file of their own.
 */
#include "viewing/file_captions/media_open.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "viewing/file_captions/media_length.h"
#include "viewing/file_captions/testing/media_files.h"

namespace tavro::app::viewing {
namespace {

using testing::ffprobe_duration;
using testing::media_files;

// Folds both outcomes into one string, so that a file that opens against expectation shows its
// track index in the failed comparison. The parentheses keep that text from equalling a failure
// word.
std::string word_of(const Result<OpenedMedia>& opened) {
  return opened ? "(opened track " + std::to_string(opened->track.index) + ")" : opened.error().message;
}

TEST(MediaOpen, ChoosesTheSoundTrackOfEachContainerAndStatesItsLengthAsFfprobeDoes) {
  struct Case {
    const char* file;
    int track;
    const char* codec;
    int rate;
  };
  // The track is the stream's index in the whole container, not among its sound tracks: in
  // video-then-sound.mkv the default stream 0 fails sound_track, and the search for the first
  // sound track then gives 1.
  const Case cases[] = {
      {"sound.wav", 0, "pcm_s16le", 44100},
      {"adpcm.wav", 0, "adpcm_ms", 22050},
      {"sound.flac", 0, "flac", 44100},
      {"sound.mp3", 0, "mp3", 44100},
      {"sound.ogg", 0, "vorbis", 44100},
      {"sound.aac", 0, "aac", 44100},
      {"sound.m4a", 0, "aac", 44100},
      {"sound.mov", 0, "alac", 44100},
      {"sound.mkv", 0, "flac", 44100},
      {"sound.mka", 0, "vorbis", 44100},
      {"video-then-sound.mkv", 1, "aac", 44100},       // the default stream is the picture
      {"second-sound-default.mkv", 1, "flac", 44100},  // the default stream before the first sound
      {"sound-no-extension", 0, "aac", 44100},         // probed without a hint
      {"damaged.m4a", 0, "aac", 44100},                // the header is whole; the sound is not read here
      {"silence-7200.flac", 0, "flac", 8000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::filesystem::path file = media_files() / c.file;
    auto opened = media_open(file);
    ASSERT_TRUE(opened) << opened.error().message;
    EXPECT_NE(opened->reader, nullptr);
    EXPECT_NE(opened->parameters, nullptr);
    EXPECT_EQ(opened->track.index, c.track);
    EXPECT_EQ(opened->track.codec, c.codec);
    EXPECT_EQ(opened->track.rate, c.rate);
    EXPECT_GT(opened->track.channels, 0);

    auto length = media_length(file);
    ASSERT_TRUE(length) << length.error().message;
    const std::optional<double> reference = ffprobe_duration(file, c.track);
    // Both must state a length or both state none; this also guards the double dereference below,
    // through the Result and then the optional.
    ASSERT_EQ(length->has_value(), reference.has_value());
    // Within one frame of the longest codec frame here (2048 samples, Vorbis).
    if (reference) {
      // At 44,100 Hz the tolerance is about 0.046 seconds, at 8,000 Hz 0.256.
      EXPECT_NEAR(**length, *reference, 2048.0 / c.rate);
    }
  }
}

TEST(MediaOpen, AnswersAWordForEveryFileItCannotCaption) {
  const std::filesystem::path media = media_files();
  struct Case {
    std::filesystem::path path;
    std::string_view word;
  };
  // The rows stop at different steps: the folder and /dev/null at file_open's regular-file check,
  // before FFmpeg is involved, and video.mp4 only at track_choice, after its streams were read.
  const Case cases[] = {
      {media / "missing.m4a", kUnreadable},
      {media, kUnreadable},        // a folder
      {"/dev/null", kUnreadable},  // not a regular file
      {media / "text.mp4", kUnsupported},
      {media / "empty.m4a", kUnsupported},
      {media / "truncated.m4a", kUnsupported},
      {media / "truncated.flac", kUnsupported},
      {media / "absurd-rate.wav", kUnsupported},
      {media / "sound.aiff", kUnsupported},  // not one of the containers read
      {media / "video.mp4", kNoAudio},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    EXPECT_EQ(word_of(media_open(c.path)), c.word);
    auto length = media_length(c.path);
    ASSERT_FALSE(length);
    EXPECT_EQ(length.error().message, c.word);
  }
}

TEST(MediaOpen, TheLengthOfAHeaderThatLiesIsTheStatedOne) {
  struct Case {
    const char* file;
    double seconds;
  };
  // The last row is 8,589,934 whole seconds and 4,735 frames over, so 8,589,934.591875 seconds.
  const Case cases[] = {
      {"silence-7200.flac", 7200},
      {"silence-7200.5.flac", 7200.5},
      {"silence-huge.flac", 68'719'476'735.0 / 8000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto length = media_length(media_files() / c.file);
    ASSERT_TRUE(length) << length.error().message;
    ASSERT_TRUE(length->has_value());
    EXPECT_DOUBLE_EQ(**length, c.seconds);
  }
}

TEST(TrackLength, ConvertsTheStatedFramesThroughTheTimeBaseOrTheRate) {
  struct Case {
    const char* what;
    MediaTrack track;
    std::optional<double> seconds;
  };
  // track_length splits the count by the denominator: 57,604,000 over 8000 is 7200 whole periods
  // and 4000 left, which add 0.5. Three frames of 1024/48000 leave no whole period, only 3 × 1024
  // / 48000 = 0.064. The last row's product, about 2e28, would overflow 64-bit integers but fits a
  // double.
  const Case cases[] = {
      {"frames in a time base",
       {.rate = 8000, .frames = 57'604'000, .time_base_num = 1, .time_base_den = 8000},
       7200.5},
      {"a time base of several samples",
       {.rate = 48000, .frames = 3, .time_base_num = 1024, .time_base_den = 48000},
       0.064},
      {"no time base: the rate", {.rate = 44100, .frames = 88200}, 2.0},
      {"no frames stated", {.rate = 44100, .time_base_num = 1, .time_base_den = 44100}, std::nullopt},
      {"neither a time base nor a rate", {.frames = 1000}, std::nullopt},
      {"a negative count", {.rate = 8000, .frames = -5, .time_base_num = 1, .time_base_den = 8000}, std::nullopt},
      {"the largest count in a vast time base",
       {.rate = 8000, .frames = INT64_MAX, .time_base_num = INT32_MAX, .time_base_den = 1},
       static_cast<double>(INT64_MAX) * INT32_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<double> seconds = track_length(c.track);
    ASSERT_EQ(seconds.has_value(), c.seconds.has_value());
    if (c.seconds) {
      EXPECT_DOUBLE_EQ(*seconds, *c.seconds);
    }
  }
}

}  // namespace
}  // namespace tavro::app::viewing
