// The turn probes over scripted pauses and a recogniser scripted by sample range, and once over the real
// voice detector on spoken English, a pause and spoken Korean.
#include "engine/face_to_face/turn_probe.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "vad/testing/speech.h"
#include "vad/voice_detector.h"

namespace tavro::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// QuietRun: a scripted pause over absolute sample positions [from, to).
struct QuietRun {
  std::uint64_t from = 0;
  std::uint64_t to = 0;
};

// scripted_pauses: the newest run of at least max(least, 1024) samples wholly inside [from, to], as the
// detector answers; every question is counted.
Pauses scripted_pauses(std::vector<QuietRun> runs, int& asked) {
  Pauses pauses;
  // The count is captured by reference, so the caller's integer must outlive the returned Pauses;
  // the runs are moved in and owned by the function.
  pauses.quiet_point = [runs = std::move(runs), &asked](std::uint64_t from, std::uint64_t to,
                                                        std::uint64_t least) -> std::optional<std::uint64_t> {
    ++asked;
    std::optional<std::uint64_t> newest;
    for (const QuietRun& run : runs) {
      // A run cut by either bound does not count, and the last match wins, so runs must be given
      // oldest first for the answer to be the newest. A run from 36,800 to 43,200 is 6,400 long
      // and answers its middle, 40,000.
      if (run.from >= from && run.to <= to && run.to - run.from >= std::max<std::uint64_t>(least, 1024)) {
        newest = (run.from + run.to) / 2;
      }
    }
    return newest;
  };
  return pauses;
}

// RangeRecognizer: detects by the absolute position of the middle of the samples it is given, which it finds
// from where they lie in the buffer it was told about.
class RangeRecognizer final : public asr::Recognizer {
 public:
  // A stretch [from, to) of the session and the guess given for a middle inside it. Where ranges
  // overlap, the first in the list answers; `fails` returns an error in place of a guess.
  struct Range {
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    std::string code;
    float probability = 0;
    bool fails = false;
  };
  std::vector<Range> ranges;
  // Start of the buffer under test, with its absolute position below. Both must be set before a
  // detection, because the position is worked out by subtracting this pointer from the samples'
  // own.
  const float* base = nullptr;
  std::uint64_t base_start = 0;
  std::vector<std::uint64_t> asked;  // the middles of the detections

  std::string describe() const override { return "RangeRecognizer"; }
  asr::AsrResult<asr::Transcript> transcribe(std::span<const float>) override { return asr::Transcript{}; }
  asr::AsrResult<std::optional<asr::LanguageGuess>> detect_language(std::span<const float> samples) override {
    // With an 88,000-sample buffer from 0 and a pause at 40,000, the side after it gives 40,000 +
    // 24,000 = 64,000 and the side before it 20,000. The pointer difference is only valid for
    // samples inside the buffer `base` points to.
    const std::uint64_t middle = base_start + static_cast<std::uint64_t>(samples.data() - base) + samples.size() / 2;
    asked.push_back(middle);
    for (const Range& range : ranges) {
      if (middle < range.from || middle >= range.to) continue;
      if (range.fails) return std::unexpected(asr::AsrError::message("decoder fell over"));
      return asr::LanguageGuess{.code = range.code, .probability = range.probability};
    }
    return std::optional<asr::LanguageGuess>{};
  }
};

// A probe of one buffer: its audio, where it starts, and the recogniser pointed at it.
struct Probe {
  // Declared before `buffer`, whose span looks into it, since members are initialised in this
  // order. A copied Probe would still view the source's audio.
  std::vector<float> audio;
  ProbeBuffer buffer;

  Probe(std::uint64_t start, std::uint64_t length, RangeRecognizer& recognizer)
      : audio(length, 0.0f), buffer{.samples = audio, .start = start} {
    // The newest Probe takes the recogniser over, so each is made just before the call that uses
    // it. The samples are silence, since only their position decides the guess.
    recognizer.base = audio.data();
    recognizer.base_start = start;
  }
};

// The bound is inclusive: 0.8 passes and 0.79 does not. The codes show that case, region and
// either separator are dropped.
TEST(ConfidentBaseLanguage, IsTheLoweredBaseCodeFromEightTenthsOn) {
  EXPECT_EQ(confident_base_language(std::nullopt), std::nullopt);
  EXPECT_EQ(confident_base_language(asr::LanguageGuess{.code = "en", .probability = 0.79f}), std::nullopt);
  EXPECT_EQ(confident_base_language(asr::LanguageGuess{.code = "EN_us", .probability = 0.8f}), "en");
  EXPECT_EQ(confident_base_language(asr::LanguageGuess{.code = "ko-KR", .probability = 1.0f}), "ko");
}

// One buffer through one probe: the pauses heard and the languages by range, and what comes out.
struct Heard {
  std::uint64_t length;
  std::vector<QuietRun> runs;
  std::vector<RangeRecognizer::Range> ranges;
  bool any_pause;
};
// `detections` tells how far the probe got: 0 when no pause was probed, 1 when the side after it
// gave no confident language, 2 when both sides were asked.
struct Outcome {
  std::optional<TurnChange> change;
  std::vector<TurnProbe> probes_after;
  int detections;
};
struct ProbeCase {
  const char* name;
  Heard heard;
  Outcome outcome;
};

// Each case begins with an empty probe list and a buffer at position 0, so the list afterwards
// shows just what one call recorded.
TEST(TurnProbe, OneBufferAsATable) {
  const RangeRecognizer::Range english{0, 40'000, "en", 0.95f};
  const RangeRecognizer::Range korean{40'000, 200'000, "ko", 0.9f};
  const QuietRun long_pause{36'800, 43'200};   // 0.4 s around 40,000
  const QuietRun short_pause{37'600, 42'400};  // 0.3 s
  // The length decides settling: with the pause at 40,000, 88,000 samples leave 3 s after it and
  // 72,000 leave 2 s. It also moves the far margin: 60,000 samples allow runs up to 36,000 only,
  // so the one ending at 43,200 is not seen.
  const std::vector<ProbeCase> cases = {
      {"a change across a long pause, 3 s after it",
       {88'000, {long_pause}, {english, korean}, false},
       {TurnChange{"en", "ko", 40'000}, {{40'000, true}}, 2}},
      {"a short pause is not enough for the first form",
       {88'000, {short_pause}, {english, korean}, false},
       {std::nullopt, {}, 0}},
      {"a short pause is probed by the second form",
       {88'000, {short_pause}, {english, korean}, true},
       {TurnChange{"en", "ko", 40'000}, {{40'000, true}}, 2}},
      {"a pause within 1.5 s of the start is not looked at",
       {88'000, {{20'000, 27'000}}, {english, korean}, true},
       {std::nullopt, {}, 0}},
      {"a pause within 1.5 s of the end is not looked at",
       {60'000, {long_pause}, {english, korean}, true},
       {std::nullopt, {}, 0}},
      {"the same base language on both sides settles the pause",
       {88'000, {long_pause}, {english, {40'000, 200'000, "en-US", 0.99f}}, false},
       {std::nullopt, {{40'000, true}}, 2}},
      {"an unsure language after the pause leaves it unsettled with less than 3 s after it",
       {72'000, {long_pause}, {english, {40'000, 200'000, "ko", 0.79f}}, false},
       {std::nullopt, {{40'000, false}}, 1}},
      {"an unsure language after the pause with 3 s after it settles the pause",
       {88'000, {long_pause}, {english, {40'000, 200'000, "ko", 0.79f}}, false},
       {std::nullopt, {{40'000, true}}, 1}},
      {"an unsure language before the pause",
       {88'000, {long_pause}, {{0, 40'000, "en", 0.5f}, korean}, false},
       {std::nullopt, {{40'000, true}}, 2}},
      {"a failing recogniser answers none",
       {88'000, {long_pause}, {english, {40'000, 200'000, "", 0, true}}, false},
       {std::nullopt, {{40'000, true}}, 1}},
      {"no guess after the pause", {88'000, {long_pause}, {english}, false}, {std::nullopt, {{40'000, true}}, 1}},
  };
  for (const ProbeCase& c : cases) {
    SCOPED_TRACE(c.name);
    RangeRecognizer recognizer;
    recognizer.ranges = c.heard.ranges;
    Probe probe(0, c.heard.length, recognizer);
    int asked = 0;
    std::vector<TurnProbe> probes;
    const Pauses pauses = scripted_pauses(c.heard.runs, asked);
    const auto change = c.heard.any_pause ? turn_probe_any_pause(probes, recognizer, probe.buffer, pauses)
                                          : turn_probe(probes, recognizer, probe.buffer, pauses);
    EXPECT_EQ(change, c.outcome.change);
    EXPECT_EQ(probes, c.outcome.probes_after);
    EXPECT_EQ(static_cast<int>(recognizer.asked.size()), c.outcome.detections);
  }
}

// The buffer is one sample short of the minimum and ends at 147,999. The entry at 90,000 lies
// behind it and goes; the one at 120,000 stays, though neither the pauses nor the recogniser is
// asked.
TEST(TurnProbe, LessThanThreeSecondsAsksNothingButStillPrunes) {
  RangeRecognizer recognizer;
  Probe probe(100'000, 47'999, recognizer);
  int asked = 0;
  const Pauses pauses = scripted_pauses({{120'000, 130'000}}, asked);
  std::vector<TurnProbe> probes = {{90'000, true}, {120'000, false}};
  EXPECT_EQ(turn_probe_any_pause(probes, recognizer, probe.buffer, pauses), std::nullopt);
  EXPECT_EQ(asked, 0);
  EXPECT_THAT(recognizer.asked, IsEmpty());
  EXPECT_THAT(probes, ElementsAre(TurnProbe{120'000, false}));
}

TEST(TurnProbe, AnUnsureFirstProbeIsAskedAgainOnceThreeSecondsFollowThePause) {
  RangeRecognizer recognizer;
  // The range is chosen by the middle of the audio after the pause, so a growing buffer turns the
  // guess confident: 72,000 samples give a middle of 56,000 and 0.6, 120,000 give 80,000 and 0.95.
  recognizer.ranges = {{0, 40'000, "en", 0.95f}, {40'000, 72'000, "ko", 0.6f}, {72'000, 200'000, "ko", 0.95f}};
  int asked = 0;
  const Pauses pauses = scripted_pauses({{36'800, 43'200}}, asked);
  std::vector<TurnProbe> probes;

  Probe two_seconds_after(0, 72'000, recognizer);
  EXPECT_EQ(turn_probe(probes, recognizer, two_seconds_after.buffer, pauses), std::nullopt);
  EXPECT_THAT(probes, ElementsAre(TurnProbe{40'000, false}));

  // Only 2.5 s follow the pause, so the unsettled entry stops the probe before any detection.
  Probe still_short(0, 80'000, recognizer);
  EXPECT_EQ(turn_probe(probes, recognizer, still_short.buffer, pauses), std::nullopt);
  EXPECT_EQ(recognizer.asked.size(), 1u);  // probed already

  Probe three_seconds_after(0, 120'000, recognizer);
  EXPECT_EQ(turn_probe(probes, recognizer, three_seconds_after.buffer, pauses), (TurnChange{"en", "ko", 40'000}));
  EXPECT_THAT(probes, ElementsAre(TurnProbe{40'000, true}));
  EXPECT_EQ(recognizer.asked.size(), 3u);

  Probe later(0, 140'000, recognizer);
  EXPECT_EQ(turn_probe(probes, recognizer, later.buffer, pauses), std::nullopt);
  EXPECT_EQ(recognizer.asked.size(), 3u);  // a pause is probed at most twice
}

// The middle after the pause is 56,000, heard as confident English with only 2 s following. That
// settles the entry, so the longer buffer asks nothing more.
TEST(TurnProbe, AConfidentFirstProbeIsNotAskedAgain) {
  RangeRecognizer recognizer;
  recognizer.ranges = {{0, 40'000, "en", 0.95f}, {40'000, 200'000, "en", 0.95f}};
  int asked = 0;
  const Pauses pauses = scripted_pauses({{36'800, 43'200}}, asked);
  std::vector<TurnProbe> probes;

  Probe two_seconds_after(0, 72'000, recognizer);
  EXPECT_EQ(turn_probe(probes, recognizer, two_seconds_after.buffer, pauses), std::nullopt);
  EXPECT_THAT(probes, ElementsAre(TurnProbe{40'000, true}));
  EXPECT_EQ(recognizer.asked.size(), 2u);

  Probe three_seconds_after(0, 120'000, recognizer);
  EXPECT_EQ(turn_probe(probes, recognizer, three_seconds_after.buffer, pauses), std::nullopt);
  EXPECT_EQ(recognizer.asked.size(), 2u);
}

TEST(TurnProbe, AnEntryThatLeftTheBufferIsDroppedAndItsPauseMayBeProbedAgain) {
  RangeRecognizer recognizer;
  recognizer.ranges = {{0, 140'000, "en", 0.95f}, {140'000, 400'000, "ko", 0.95f}};
  int asked = 0;
  const Pauses pauses = scripted_pauses({{136'800, 143'200}}, asked);
  std::vector<TurnProbe> probes;

  // The margins leave 124,000 to 164,000 to search, and the run from 136,800 to 143,200 fits. The
  // sides' middles are 120,000 and 164,000, one in each language range.
  Probe first(100'000, 88'000, recognizer);
  EXPECT_EQ(turn_probe(probes, recognizer, first.buffer, pauses), (TurnChange{"en", "ko", 140'000}));
  ASSERT_THAT(probes, ElementsAre(TurnProbe{140'000, true}));

  // The entry is pruned, and the search from 164,000 on finds no pause to replace it.
  Probe moved_on(140'000, 60'000, recognizer);  // the pause sits on the buffer's first sample
  EXPECT_EQ(turn_probe(probes, recognizer, moved_on.buffer, pauses), std::nullopt);
  EXPECT_THAT(probes, IsEmpty());

  // With its entry gone, the pause counts as new and costs two more detections, four in all.
  Probe holding_it_again(100'000, 88'000, recognizer);
  EXPECT_EQ(turn_probe(probes, recognizer, holding_it_again.buffer, pauses), (TurnChange{"en", "ko", 140'000}));
  EXPECT_EQ(recognizer.asked.size(), 4u);
}

TEST(HasInnerPause, NeedsThreeSecondsAndALongPauseInTheMiddle) {
  struct Case {
    const char* name;
    std::uint64_t length;
    std::vector<QuietRun> runs;
    bool expected;
    int asked;
  };
  // The last field counts pause searches: 0 shows that the length is checked first. The first run
  // starts exactly on the margin at 24,000 and is exactly 6,400 long, while the one from 23,999
  // misses by a sample. At 48,000 samples both bounds are 24,000, leaving no room.
  const std::vector<Case> cases = {
      {"a long pause in the middle", 60'000, {{24'000, 30'400}}, true, 1},
      {"exactly 3 s asks, but no pause fits between the margins", 48'000, {{20'000, 28'000}}, false, 1},
      {"too short a buffer", 47'999, {{24'000, 30'400}}, false, 0},
      {"a short pause only", 88'000, {{37'600, 42'400}}, false, 1},
      {"a pause reaching into the first 1.5 s", 88'000, {{23'999, 32'000}}, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> audio(c.length, 0.0f);
    int asked = 0;
    EXPECT_EQ(has_inner_pause({.samples = audio, .start = 0}, scripted_pauses(c.runs, asked)), c.expected);
    EXPECT_EQ(asked, c.asked);
  }
}

// Only the pause comes from the real detector here; the languages stay scripted by range. Without
// the spoken samples for either language the test is skipped.
TEST(TurnProbe, FindsTheRealPauseBetweenEnglishAndKorean) {
  auto english = vad::testing::spoken_samples("We shipped the new version on Monday morning",
                                              {.lead_s = 0.3, .tail_s = 0.5, .voice = "en"});
  if (!english) GTEST_SKIP() << english.error().message;
  auto korean =
      vad::testing::spoken_samples("오늘 회의는 여기서 마치겠습니다", {.lead_s = 0.0, .tail_s = 0.3, .voice = "ko"});
  if (!korean) GTEST_SKIP() << korean.error().message;
  const std::uint64_t boundary = english->size();
  std::vector<float> audio = *english;
  audio.insert(audio.end(), korean->begin(), korean->end());
  ASSERT_GE(audio.size(), 48'000u);

  auto detector = vad::voice_detector_new({}, 1000, 12000);
  ASSERT_TRUE(detector) << detector.error().message;
  // Fed in whole blocks of 512, so a shorter remainder at the end does not reach the detector.
  for (std::size_t at = 0; at + 512 <= audio.size(); at += 512) {
    ASSERT_TRUE(vad::voice_detector_push(*detector, std::span<const float>(audio).subspan(at, 512)));
  }

  RangeRecognizer recognizer;
  recognizer.ranges = {{0, boundary, "en", 0.95f}, {boundary, audio.size(), "ko", 0.95f}};
  // Set by hand because no Probe is made; `base_start` keeps its 0, matching the buffer's start.
  recognizer.base = audio.data();
  std::vector<TurnProbe> probes;
  const ProbeBuffer buffer{.samples = audio, .start = 0};
  EXPECT_TRUE(has_inner_pause(buffer, detector_pauses(*detector)));
  const auto change = turn_probe(probes, recognizer, buffer, detector_pauses(*detector));
  ASSERT_TRUE(change);
  EXPECT_EQ(change->before, "en");
  EXPECT_EQ(change->after, "ko");
  // Walks back over the quiet tail, samples at or below 0.01, so that the lower limit for the
  // change is where the English speech ends and not where its clip does.
  std::uint64_t english_end = boundary;
  while (english_end > 0 && std::abs((*english)[english_end - 1]) <= 0.01f) --english_end;
  const std::uint64_t korean_onset = boundary + vad::testing::speech_onset(*korean);
  EXPECT_GT(change->at, english_end);  // inside the silence between the two
  EXPECT_LT(change->at, korean_onset);
}

}  // namespace
}  // namespace tavro::engine
