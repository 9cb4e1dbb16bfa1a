#include "vad/segmenter.h"

#include <vector>

#include <gtest/gtest.h>

namespace tavro::vad {
namespace {

TEST(SpeechSegmenter, DurationsRoundUpToWholeFrames) {
  struct Case {
    std::uint32_t ms;
    std::uint64_t frames;
  };
  const Case cases[] = {{0, 1}, {1, 1}, {32, 1}, {33, 2}, {1500, 47}, {4000, 125}, {60000, 1875}};
  for (const auto& c : cases) EXPECT_EQ(segmenter_frames(c.ms), c.frames) << c.ms;

  const SpeechSegmenter s = speech_segmenter_new({.start_ms = 1500, .window_ms = 4000, .end_ms = 60000}, 0);
  EXPECT_EQ(s.start_frames, 47u);
  EXPECT_EQ(s.window_frames, 125u);
  EXPECT_EQ(s.end_frames, 1875u);
  // A start longer than the window is limited to it.
  EXPECT_EQ(speech_segmenter_new({.start_ms = 9000, .window_ms = 320, .end_ms = 32}, 0).start_frames, 10u);
}

// Pushes `flags` and returns the index of every event other than NoChange with the event.
std::vector<std::pair<int, SegmenterEvent>> feed(SpeechSegmenter& s, const std::vector<bool>& flags) {
  std::vector<std::pair<int, SegmenterEvent>> events;
  for (std::size_t i = 0; i < flags.size(); ++i) {
    SegmenterEvent e = speech_segmenter_push(s, flags[i]);
    if (e != SegmenterEvent::NoChange) events.emplace_back(static_cast<int>(i), e);
  }
  return events;
}

std::vector<bool> run(std::initializer_list<std::pair<bool, int>> parts) {
  std::vector<bool> flags;
  for (auto [voiced, n] : parts) flags.insert(flags.end(), static_cast<std::size_t>(n), voiced);
  return flags;
}

TEST(SpeechSegmenter, StartsOnEnoughVoicedFramesInTheWindowAndEndsOnALongSilence) {
  // start 3 frames within a window of 5, end after 4 silent frames.
  SpeechSegmenter s = speech_segmenter_new({.start_ms = 96, .window_ms = 160, .end_ms = 128}, 0);
  // Voiced frames spread out: 1 0 0 0 0 1 0 1 0 1 -> the window of the last 5 holds 3 at index 9.
  auto events = feed(s, {true, false, false, false, false, true, false, true, false, true});
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], std::make_pair(9, SegmenterEvent::Started));
  EXPECT_TRUE(s.history.empty());  // the change of state cleared the window

  // One voiced frame in the silence starts the count again.
  events = feed(s, run({{false, 3}, {true, 1}, {false, 3}}));
  EXPECT_TRUE(events.empty());
  events = feed(s, {false});
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].second, SegmenterEvent::Ended);
  EXPECT_EQ(s.state, kSegmenterIdle);
}

TEST(SpeechSegmenter, BeginAndDemoteSteerTheStateAndASilentEndIsNotReported) {
  SpeechSegmenter s = speech_segmenter_new({.start_ms = 96, .window_ms = 160, .end_ms = 64}, 0);
  feed(s, {true, true});
  speech_segmenter_demote(s);  // not speaking: nothing changes, not even the window
  EXPECT_EQ(s.state, kSegmenterIdle);
  EXPECT_EQ(s.voiced_in_window, 2u);

  speech_segmenter_begin(s);
  EXPECT_EQ(s.state, kSegmenterSpeaking);
  EXPECT_EQ(s.voiced_in_window, 0u);
  feed(s, {false});
  speech_segmenter_begin(s);  // already speaking: the silent run stays
  EXPECT_EQ(s.silent_run, 1u);

  speech_segmenter_demote(s);
  EXPECT_EQ(s.state, kSegmenterSpeakingSilently);
  EXPECT_EQ(s.silent_run, 0u);
  EXPECT_TRUE(feed(s, {false, false}).empty());  // the end of state 2 is not reported
  EXPECT_EQ(s.state, kSegmenterIdle);

  SpeechSegmenter silent = speech_segmenter_new({.start_ms = 96, .window_ms = 160, .end_ms = 64}, 2);
  speech_segmenter_begin(silent);
  EXPECT_EQ(silent.state, kSegmenterSpeaking);
  EXPECT_EQ(feed(silent, {false, false}).size(), 1u);
}

}  // namespace
}  // namespace tavro::vad
