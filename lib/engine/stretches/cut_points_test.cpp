// The cut rules over scripted quiet runs: the CJK pause window, the streaming fallback with its 7 s limit and
// word gaps, snapping into the nearest pause, and sentence ends found by the words.
#include "engine/stretches/cut_points.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

constexpr std::uint64_t kStart = 160000;  // the stretch starts 10 s into the session

std::uint64_t at(double seconds) { return kStart + static_cast<std::uint64_t>(std::llround(seconds * 16000)); }

// ScriptedPauses: quiet runs [from, to) in sample positions, in time order.
struct ScriptedPauses {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> runs;

  Pauses pauses() const {
    return Pauses{
        .quiet_point = [this](std::uint64_t from, std::uint64_t to,
                              std::uint64_t least) -> std::optional<std::uint64_t> {
          std::optional<std::uint64_t> newest;
          for (auto [a, b] : runs) {
            if (b - a >= std::max<std::uint64_t>(least, 1024) && a >= from && b <= to) newest = (a + b) / 2;
          }
          return newest;
        },
        .longest = [this](std::uint64_t from, std::uint64_t to) -> std::optional<std::uint64_t> {
          std::optional<std::uint64_t> best;
          std::uint64_t best_length = 0;
          for (auto [a, b] : runs) {
            if (b - a >= 1024 && a < to && b > from && b - a > best_length) {
              best = (a + b) / 2;
              best_length = b - a;
            }
          }
          return best;
        },
    };
  }
};

std::vector<asr::TimedWord> words_of(std::vector<std::pair<std::string, float>> list) {
  std::vector<asr::TimedWord> words;
  for (auto& [text, start] : list) words.push_back({.text = text, .start = start});
  return words;
}

TEST(CutPoints, ACjkPauseCutsOnlyInsideTheWindowAndOnlyForCjkWords) {
  const auto words = words_of({{" 네", 0.1f}, {" 그래서", 2.8f}});
  const auto punctuation = words_of({{"。", 0.1f}});
  struct Case {
    const char* name;
    std::string language;
    double pause_from;
    const std::vector<asr::TimedWord>* words;
    Cut expected;
  };
  const Case cases[] = {
      {"a 0.6 s pause 2 s in", "ko", 2.0, &words, {.found = true, .position = at(2.3)}},
      {"a tag with a region", "zh-TW", 2.0, &words, {.found = true, .position = at(2.3)}},
      {"a pause 1.2 s in lies before the window", "ko", 1.2, &words, {}},
      {"not a CJK language", "en", 2.0, &words, {}},
      {"words without letters", "ko", 2.0, &punctuation, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPauses script{.runs = {{at(c.pause_from), at(c.pause_from + 0.6)}}};
    const CutStretch stretch{.start = kStart, .length = 64000, .words = *c.words};
    EXPECT_EQ(cjk_pause_inside(c.language, stretch, script.pauses()), c.expected);
  }
}

TEST(CutPoints, TheStreamingFallbackWaitsForSevenSecondsBeforeShortPausesAndWordGaps) {
  const auto words = words_of({{" We", 0.0f}, {" went", 1.0f}, {" home,", 2.0f}, {" and", 4.0f}, {" then", 6.5f}});
  struct Case {
    const char* name;
    double seconds;
    bool streaming;
    std::vector<std::pair<double, double>> pauses;
    Cut expected;
  };
  const Case cases[] = {
      {"6 s with a 0.25 s pause: shorter than 7 s", 6.0, true, {{3.0, 3.25}}, {}},
      {"8 s with a 0.25 s pause", 8.0, true, {{3.0, 3.25}}, {.found = true, .position = at(3.125)}},
      {"a 0.5 s pause needs no length", 6.0, true, {{3.0, 3.5}}, {.found = true, .position = at(3.25)}},
      {"not streaming: never", 8.0, false, {{3.0, 3.5}}, {}},
      {"8 s without pauses: the word gap after the comma", 8.0, true, {}, {.found = true, .position = at(3.0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPauses script;
    for (auto [a, b] : c.pauses) script.runs.emplace_back(at(a), at(b));
    const CutStretch stretch{.start = kStart, .length = static_cast<std::uint64_t>(c.seconds * 16000), .words = words};
    EXPECT_EQ(pause_cut_with_fallback({}, c.streaming, stretch, script.pauses()), c.expected);
  }
  const Cut earlier{.found = true, .position = at(1.0)};
  const CutStretch stretch{.start = kStart, .length = 16000, .words = words};
  EXPECT_EQ(pause_cut_with_fallback(earlier, false, stretch, ScriptedPauses{}.pauses()), earlier);
}

TEST(CutPoints, WithoutACommaTheLenientWordGapIsTaken) {
  const auto words = words_of({{" We", 0.0f}, {" went", 1.0f}, {" home", 2.0f}, {" and", 4.0f}, {" then", 7.5f}});
  const CutStretch stretch{.start = kStart, .length = 8 * 16000, .words = words};
  // The last word starts after the limit of 8 − 1 s; "and" at 4 s is the first one before it.
  EXPECT_EQ(pause_cut_with_fallback({}, true, stretch, ScriptedPauses{}.pauses()),
            (Cut{.found = true, .position = at(3.0)}));
}

TEST(CutPoints, ASnappedCutMovesIntoTheLongestPauseWithinReach) {
  const CutStretch stretch{.start = kStart, .length = 10 * 16000};
  const std::uint64_t cut = at(4.0);
  ScriptedPauses near{.runs = {{at(4.5), at(5.5)}}};
  EXPECT_EQ(snap_cut_to_pause(stretch, cut, true, near.pauses()), at(5.0));
  EXPECT_EQ(snap_cut_to_pause(stretch, cut, false, near.pauses()), cut) << "snap off";
  ScriptedPauses far{.runs = {{at(5.2), at(6.0)}}};
  EXPECT_EQ(snap_cut_to_pause(stretch, cut, true, far.pauses()), cut) << "1.2 s after the cut is out of reach";
}

TEST(CutPoints, ASentenceEndBeforeThePositionGivesACutBetweenItAndTheNextWord) {
  const auto separate = words_of({{" We", 0.0f}, {" are", 0.3f}, {" done", 0.6f}, {".", 0.9f}, {" Next", 1.5f}});
  const auto attached = words_of({{" We", 0.0f}, {" are", 0.3f}, {" done.", 0.6f}, {" Next", 1.5f}});
  const auto last_word = words_of({{" We", 0.0f}, {" are", 0.3f}, {" done", 0.6f}, {".", 0.9f}});
  struct Case {
    const char* name;
    const std::vector<asr::TimedWord>* words;
    std::string language;
    double length;
    Cut expected;
  };
  const Case cases[] = {
      {"a separate full stop", &separate, "en", 3.0, {.found = true, .position = at(1.25), .word_index = 4}},
      {"a full stop attached in English", &attached, "en", 3.0, {}},
      {"the same in Japanese: any boundary",
       &attached,
       "ja",
       3.0,
       {.found = true, .position = at(1.25), .word_index = 3}},
      {"after the last word: 0.15 s later",
       &last_word,
       "en",
       3.0,
       {.found = true, .position = at(1.0) + 2400, .word_index = 4}},
      {"but never past the stretch's end",
       &last_word,
       "en",
       1.05,
       {.found = true, .position = at(1.05), .word_index = 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CutStretch stretch{
        .start = kStart, .length = static_cast<std::uint64_t>(c.length * 16000), .words = *c.words};
    EXPECT_EQ(sentence_cut_by_words(stretch, c.language, at(1.0)), c.expected);
  }
  const CutStretch stretch{.start = kStart, .length = 48000, .words = separate};
  EXPECT_FALSE(sentence_cut_by_words(stretch, "en", kStart).found) << "the position must lie after the start";
  EXPECT_FALSE(sentence_cut_by_words(stretch, "en", at(0.1)).found) << "the word before it ends no sentence";
}

}  // namespace
}  // namespace tavro::engine

namespace tavro::engine {
namespace {

// Four sound words in the first 1.5 s of a stretch.
const std::vector<asr::TimedWord> kHalfSpoken =
    words_of({{" we", 0.0f}, {" are", 0.4f}, {" done", 0.8f}, {" now", 1.2f}});

TEST(CutPoints, ADecidedCutStandsOnlyWhereItSplitsDoubtfulWordsFromSoundOnes) {
  struct Case {
    const char* name;
    std::uint64_t length;
    Cut candidate;
    bool found;
  };
  const Case cases[] = {
      {"after the words, before 2 s of nothing", 64000, {.found = true, .position = at(2.0)}, true},
      {"inside a 2 s stretch of sound words", 32000, {.found = true, .position = at(0.6)}, false},
      {"inside words, before 3.4 s with only two", 64000, {.found = true, .position = at(0.6)}, true},
      {"no candidate", 64000, {.found = false, .position = at(2.0)}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CutStretch stretch{.start = kStart, .length = c.length, .words = kHalfSpoken};
    const Cut cut = cut_at_word_boundary(c.candidate, stretch);
    EXPECT_EQ(cut.found, c.found);
    EXPECT_EQ(cut.position, c.candidate.position) << "the position is carried either way";
  }
}

TEST(CutPoints, APauseAtAWordSplitPassesTheOtherSideOnlyInLongStretches) {
  int other_side = 7;
  const auto throughout = words_of({{" we", 0.0f},
                                    {" are", 0.5f},
                                    {" done", 1.0f},
                                    {" now", 1.5f},
                                    {" so", 2.5f},
                                    {" thank", 3.0f},
                                    {" you", 3.5f}});
  struct Case {
    const char* name;
    std::uint64_t length;
    std::pair<double, double> pause;  // seconds after the start
    const std::vector<asr::TimedWord>* words;
    bool passes;
  };
  const Case cases[] = {
      {"a 0.5 s pause after the words", 64000, {1.8, 2.3}, &kHalfSpoken, true},
      {"the same pause in a stretch under 3 s", 47999, {1.6, 2.1}, &kHalfSpoken, false},
      {"a pause of 0.3 s, when there is no longer one", 64000, {1.9, 2.2}, &kHalfSpoken, true},
      {"a pause of 0.15 s", 64000, {1.95, 2.1}, &kHalfSpoken, false},
      {"a pause with sound words on both sides", 64000, {1.8, 2.3}, &throughout, false},
      {"a pause less than 1.5 s from the end", 64000, {2.3, 2.9}, &kHalfSpoken, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScriptedPauses scripted{{{at(c.pause.first), at(c.pause.second)}}};
    const CutStretch stretch{.start = kStart, .length = c.length, .words = *c.words};
    EXPECT_EQ(pause_at_word_inside(&other_side, stretch, scripted.pauses()) == &other_side, c.passes);
  }
}

TEST(CutPoints, TheOtherSidesCjkPauseNeedsItsCheckReadyAndUnsureWords) {
  const auto words = words_of({{" 네", 0.1f}, {" 그래서", 2.8f}});
  const CutStretch stretch{.start = kStart, .length = 64000, .words = words};
  const ScriptedPauses scripted{{{at(2.0), at(2.6)}}};
  const OtherSideCut ready{.check_ready = true, .words_unsure = true, .language = "ko-KR"};
  struct Case {
    const char* name;
    OtherSideCut side;
    bool found;
  };
  auto with = [&](auto change) {
    OtherSideCut side = ready;
    change(side);
    return side;
  };
  const Case cases[] = {
      {"ready, unsure, Korean", ready, true},
      {"a split pending", with([](OtherSideCut& s) { s.split_pending = true; }), false},
      {"not check-ready", with([](OtherSideCut& s) { s.check_ready = false; }), false},
      {"music", with([](OtherSideCut& s) { s.music = true; }), false},
      {"the microphone lent", with([](OtherSideCut& s) { s.mic_lent = true; }), false},
      {"sure words", with([](OtherSideCut& s) { s.words_unsure = false; }), false},
      {"English", with([](OtherSideCut& s) { s.language = "en"; }), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Cut cut = cjk_pause_cut(Cut{}, c.side, stretch, scripted.pauses());
    EXPECT_EQ(cut.found, c.found);
    if (c.found) {
      EXPECT_EQ(cut.position, at(2.3));
    }
  }
  const Cut earlier{.found = true, .position = at(1.0)};
  EXPECT_EQ(cjk_pause_cut(earlier, OtherSideCut{}, stretch, scripted.pauses()), earlier);
}

}  // namespace
}  // namespace tavro::engine
