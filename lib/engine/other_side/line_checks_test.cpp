// Which finished lines wait for the device and at which threshold, the strict rule, the foreign-language
// drop, the heard-language record, and the other side's language of a line, checked on the listening thread
// with a scripted check model.
#include "engine/other_side/line_checks.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "asr/transcript.h"
#include "engine/testing/scored_words.h"
#include "engine/testing/scripted_check.h"
#include "engine/testing/scripted_check_state.h"

namespace tavro::engine {
namespace {

using namespace std::chrono_literals;
using testing::CheckScript;
using testing::filled;
using testing::scored_words;
using testing::ScriptedCheck;
using Words = std::vector<asr::TimedWord>;

// words_scored: one word piece per score, each " wN".
Words words_scored(std::vector<std::optional<float>> scores) {
  Words out;
  for (std::size_t i = 0; i < scores.size(); ++i) {
    out.push_back({.text = " w" + std::to_string(i), .start = static_cast<float>(i) * 0.3f, .confidence = scores[i]});
  }
  return out;
}

class LineChecksTest : public ::testing::Test, protected testing::ScriptedCheckState {};

TEST_F(LineChecksTest, WhichLinesWaitForTheDeviceAndAtWhichThreshold) {
  const CheckAnswer undecided = CheckAnswer::no_check();
  const CheckAnswer not_other = CheckAnswer::not_other_side();
  const Words sure = words_scored({-0.1f, -0.1f, -0.1f, -0.1f});
  struct Case {
    const char* name;
    RunsOn runs_on;
    CheckAnswer decision;
    Words words;
    std::uint64_t samples;
    DeviceWait want;
  };
  const std::vector<Case> cases = {
      {"2 scored pieces, both unsure", RunsOn::Gpu, not_other, words_scored({-0.9f, -0.9f}), 32000, {}},
      {"3 scored pieces, 1 unsure", RunsOn::Gpu, not_other, words_scored({-0.9f, -0.1f, -0.1f}), 32000, {true, 0.5f}},
      {"-0.5 exactly is not unsure", RunsOn::Gpu, not_other, words_scored({-0.5f, -0.1f, -0.1f}), 32000, {}},
      {"sure words", RunsOn::Gpu, undecided, sure, 32000, {}},
      {"15,999 samples", RunsOn::Gpu, undecided, words_scored({-0.9f, -0.9f, -0.9f}), 15999, {}},
      {"already the other side's",
       RunsOn::Gpu,
       CheckAnswer::other_side("ko"),
       words_scored({-0.9f, -0.9f, -0.9f}),
       32000,
       {}},
      {"undecided, nothing heard in 3 s",
       RunsOn::Gpu,
       undecided,
       scored_words({{" ...", 0, -0.1f}}),
       48000,
       {true, 0.5f}},
      {"not the other side's, nothing heard in 3 s",
       RunsOn::Gpu,
       not_other,
       scored_words({{" ...", 0, -0.1f}}),
       48000,
       {}},
      {"undecided, no pieces: strict", RunsOn::Gpu, undecided, {}, 32000, {true, 0.8f}},
      {"not the other side's, no pieces", RunsOn::Gpu, not_other, {}, 32000, {}},
      {"CPU, unsure pieces of a decided line", RunsOn::Cpu, not_other, words_scored({-0.9f, -0.9f, -0.9f}), 32000, {}},
      {"CPU, unsure pieces of an undecided line: strict",
       RunsOn::Cpu,
       undecided,
       words_scored({-0.9f, -0.9f, -0.9f}),
       32000,
       {true, 0.8f}},
      {"CPU for a GPU, unsure words",
       RunsOn::CpuInsteadOfGpu,
       not_other,
       words_scored({-0.9f, -0.1f, -0.1f}),
       32000,
       {true, 0.5f}},
  };
  for (const Case& c : cases) {
    state.runs_on = c.runs_on;
    EXPECT_EQ(needs_device_check(state, c.decision, c.words, asr::words_text(c.words), c.samples), c.want) << c.name;
  }
  state.runs_on = RunsOn::Gpu;
  const Words unsure = words_scored({-0.9f, -0.9f, -0.9f});
  state.pack_origin = PackOrigin::Found;
  EXPECT_FALSE(needs_device_check(state, undecided, unsure, "w0 w1 w2", 32000).wait);
  state.pack_origin = PackOrigin::OwnPair;
  state.turns = std::make_shared<Turns>();
  EXPECT_FALSE(needs_device_check(state, undecided, unsure, "w0 w1 w2", 32000).wait);
}

TEST_F(LineChecksTest, TheStrictRuleByWhereTheModelRuns) {
  const auto words_of = [](int n) {
    Words out;
    for (int i = 0; i < n; ++i)
      out.push_back({.text = " word", .start = 0.5f * static_cast<float>(i), .confidence = -0.1f});
    return out;
  };
  struct Case {
    const char* name;
    RunsOn runs_on;
    const char* pack;
    Words words;
    float seconds;
    bool strict;
  };
  const std::vector<Case> cases = {
      {"no pieces", RunsOn::Gpu, "ko-en", {}, 1.0f, true},
      {"only punctuation", RunsOn::Gpu, "ko-en", scored_words({{" ...", 0, -0.1f}}), 1.0f, true},
      {"sure words on the GPU", RunsOn::Gpu, "ko-en", words_of(1), 2.0f, false},
      {"English, 1.4 s, 1 word", RunsOn::Cpu, "ko-en", words_of(1), 1.4f, false},
      {"English, 2 s, 1 word", RunsOn::Cpu, "ko-en", words_of(1), 2.0f, true},
      {"English, 2 s, 2 words", RunsOn::Cpu, "ko-en", words_of(2), 2.0f, false},
      {"Korean target, 2 s, 1 word", RunsOn::Cpu, "en-ko", words_of(1), 2.0f, false},
      {"CPU for a GPU, unsure words", RunsOn::CpuInsteadOfGpu, "ko-en", words_scored({-0.9f, -0.1f, -0.1f}), 2.0f,
       true},
      {"CPU for a GPU, sure words", RunsOn::CpuInsteadOfGpu, "ko-en", words_of(1), 2.0f, false},
  };
  for (const Case& c : cases) {
    state.runs_on = c.runs_on;
    state.pack = translate::pack_by_code(c.pack).value();
    EXPECT_EQ(device_check_strict(state, c.words, c.seconds), c.strict) << c.name;
  }
}

TEST_F(LineChecksTest, AForeignGuessMustBeSureAndInNobodysLanguage) {
  const std::vector<std::string> listed = {"en", "en", "ko"};
  struct Case {
    const char* name;
    std::optional<asr::LanguageGuess> guess;
    PackOrigin origin;
    bool foreign;
  };
  const std::vector<Case> cases = {
      {"no guess", std::nullopt, PackOrigin::OwnPair, false},
      {"French at 0.79", asr::LanguageGuess{"fr", 0.79f}, PackOrigin::OwnPair, false},
      {"French at 0.8", asr::LanguageGuess{"fr", 0.8f}, PackOrigin::OwnPair, true},
      {"the other side's Korean", asr::LanguageGuess{"ko", 0.95f}, PackOrigin::OwnPair, false},
      {"a listed language by its base", asr::LanguageGuess{"en-US", 0.95f}, PackOrigin::OwnPair, false},
      {"Japanese with a found pack", asr::LanguageGuess{"ja", 0.9f}, PackOrigin::Found, true},
  };
  for (const Case& c : cases) {
    state.pack_origin = c.origin;
    EXPECT_EQ(foreign_language_judge(state, c.guess, listed), c.foreign) << c.name;
  }
  state.pack_origin = PackOrigin::Found;
  EXPECT_FALSE(foreign_language_judge(state, asr::LanguageGuess{"ko", 0.9f}, listed));  // listed
}

TEST_F(LineChecksTest, WhenTheForeignCheckIsNeeded) {
  const std::vector<std::string> english = {"en", "en", "ko"};
  const Words unsure = words_scored({-0.9f, -0.9f, -0.9f});
  const Words korean = scored_words({{" 안녕하세요", 0, -0.1f}, {" 반갑습니다", 0.5f, -0.1f}});
  const Words plain = scored_words({{" hello", 0, -0.1f}, {" there", 0.5f, -0.1f}});
  struct Case {
    const char* name;
    RunsOn runs_on;
    PackOrigin origin;
    Words words;
    std::uint64_t samples;
    bool listed;
    bool needed;
  };
  const std::vector<Case> cases = {
      {"unsure, 1 s", RunsOn::Gpu, PackOrigin::OwnPair, unsure, 16000, false, true},
      {"unsure, 15,999 samples", RunsOn::Gpu, PackOrigin::OwnPair, unsure, 15999, true, false},
      {"unsure on the CPU", RunsOn::Cpu, PackOrigin::OwnPair, unsure, 32000, true, false},
      {"sure, nothing listed", RunsOn::Gpu, PackOrigin::OwnPair, korean, 32000, false, false},
      {"sure, reads as another language", RunsOn::Gpu, PackOrigin::OwnPair, korean, 32000, true, true},
      {"sure English", RunsOn::Gpu, PackOrigin::OwnPair, plain, 32000, true, false},
      {"found pack, on the CPU", RunsOn::Cpu, PackOrigin::Found, korean, 32000, true, false},
      {"found pack, other language", RunsOn::Gpu, PackOrigin::Found, korean, 32000, true, true},
  };
  for (const Case& c : cases) {
    state.runs_on = c.runs_on;
    state.pack_origin = c.origin;
    const std::span<const std::string> languages =
        c.listed ? std::span<const std::string>(english) : std::span<const std::string>();
    EXPECT_EQ(foreign_check_needed(state, c.words, c.samples, languages), c.needed) << c.name;
  }
}

TEST_F(LineChecksTest, TheForeignCheckUsesTheGuessOfTheSameAudioOnceAndASlowIdentificationPauses) {
  const std::vector<std::string> english = {"en", "en", "ko"};
  const Words unsure = words_scored({-0.9f, -0.9f, -0.9f});
  const auto samples = filled(32000, 1.0f);
  state.sync_result = SyncGuess{.fingerprint = audio_fingerprint(samples), .guess = asr::LanguageGuess{"fr", 0.8f}};
  EXPECT_TRUE(foreign_language_check(state, unsure, samples, english));
  EXPECT_FALSE(state.sync_result);
  EXPECT_EQ(script->detects, 0);

  script->markers[1.0f] = {.guess = asr::LanguageGuess{"fr", 0.79f}, .latency = 1600ms};
  const base::SteadyTime began = clock.now();
  EXPECT_FALSE(foreign_language_check(state, unsure, samples, english));
  EXPECT_EQ(script->detects, 1);
  ASSERT_TRUE(state.paused_until);
  EXPECT_EQ(*state.paused_until, began + 1600ms + 20s);
  EXPECT_EQ(state.budget.level, 1.0);  // no budget spent
  EXPECT_FALSE(state.last_heard);      // and no answer recorded

  // Not needed: nothing is identified.
  EXPECT_FALSE(foreign_language_check(state, words_scored({-0.1f, -0.1f, -0.1f}), samples, english));
  EXPECT_EQ(script->detects, 1);
}

TEST_F(LineChecksTest, WhichLinesFeedTheHeardLanguageRecord) {
  const Words sure = scored_words({{" hello", 0, -0.1f}, {" there", 0.5f, -0.1f}});
  EXPECT_TRUE(line_counts_for_heard(state, sure, "hello there", 16000));
  EXPECT_FALSE(line_counts_for_heard(state, sure, "hello there", 15999));
  EXPECT_FALSE(line_counts_for_heard(state, {}, "", 32000));
  EXPECT_FALSE(line_counts_for_heard(state, words_scored({-0.9f, -0.1f, -0.1f}), "w0 w1 w2", 32000));
  state.pack_origin = PackOrigin::Found;
  EXPECT_FALSE(line_counts_for_heard(state, sure, "hello there", 32000));
  state.pack_origin = PackOrigin::OwnPair;
  state.turns = std::make_shared<Turns>();
  EXPECT_FALSE(line_counts_for_heard(state, sure, "hello there", 32000));
  EXPECT_FALSE(line_fits_extra_japanese(state, CheckAnswer::no_check(), "konnichiwa"));
  state.turns.reset();
  EXPECT_FALSE(line_fits_extra_japanese(state, CheckAnswer::no_check(), "konnichiwa"));  // no extra packs
}

TEST_F(LineChecksTest, TheOtherSidesLanguageOfAFinishedLine) {
  script->markers[1.0f] = {.guess = asr::LanguageGuess{"ko", 0.6f}};
  const auto samples = filled(32000, 1.0f);
  const Words unsure = words_scored({-0.9f, -0.9f, -0.9f});
  const Words sure = scored_words({{" hello", 0, -0.1f}, {" there", 0.5f, -0.1f}});
  const Words korean = scored_words({{" 안녕하세요", 0, -0.1f}, {" 반갑습니다", 0.5f, -0.1f}});

  CheckAnswer decision = CheckAnswer::not_other_side();
  // Unsure words are checked at 0.5, whatever the line's decision.
  EXPECT_EQ(line_other_side_language(state, decision, unsure, "w0 w1 w2", samples), std::optional<std::string>("ko"));
  // Sure words of the session's language: nothing to check.
  const int detects = script->detects;
  decision = CheckAnswer::no_check();
  EXPECT_EQ(line_other_side_language(state, decision, sure, "hello there", samples), std::nullopt);
  EXPECT_EQ(script->detects, detects);
  // Sure words in another language than the session's: checked at 0.5.
  EXPECT_EQ(line_other_side_language(state, decision, korean, "안녕하세요 반갑습니다", samples),
            std::optional<std::string>("ko"));
  // A line already the other side's keeps its decision and is not checked.
  decision = CheckAnswer::other_side("ko");
  EXPECT_EQ(line_other_side_language(state, decision, unsure, "w0 w1 w2", samples), std::nullopt);

  // On the CPU, this thread's guess for the same audio answers unsure words without checking again.
  state.runs_on = RunsOn::Cpu;
  state.sync_result = SyncGuess{.fingerprint = audio_fingerprint(samples), .guess = asr::LanguageGuess{"ko", 0.5f}};
  const int before = script->detects;
  decision = CheckAnswer::not_other_side();
  EXPECT_EQ(line_other_side_language(state, decision, unsure, "w0 w1 w2", samples), std::optional<std::string>("ko"));
  EXPECT_EQ(script->detects, before);
  // An undecided line the strict rule flags waits for the device at 0.8: 0.6 is not enough.
  state.sync_result.reset();
  decision = CheckAnswer::no_check();
  EXPECT_EQ(line_other_side_language(state, decision, {}, "", samples), std::nullopt);
  EXPECT_GT(script->detects, before);
  state.turns = std::make_shared<Turns>();
  EXPECT_EQ(line_other_side_language(state, decision, unsure, "w0 w1 w2", samples), std::nullopt);
}

}  // namespace
}  // namespace tavro::engine
