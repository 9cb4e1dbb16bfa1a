// The other side's turn steps with a scripted check model on the listening thread: a change of language at a
// pause, confirmed at both ends of the other side's part, the window and the pause after a slow step.
#include "engine/other_side/turn_steps.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/other_side/probes.h"
#include "engine/testing/scripted_check.h"

namespace tavro::engine {
namespace {

using namespace std::chrono_literals;
using testing::CheckScript;
using testing::ScriptedCheck;

// Markers: 1.0 the session's English, 3.0 Korean; 2.0 is set by each test.
constexpr float kEnglish = 1.0f;
constexpr float kKorean = 3.0f;
constexpr float kTail = 2.0f;
constexpr std::uint64_t kStart = 160000;

class TurnStepsTest : public ::testing::Test {
 protected:
  TurnStepsTest()
      : script(std::make_shared<CheckScript>()),
        state(reverse_check_new(std::make_unique<ScriptedCheck>(script, &clock),
                                translate::pack_by_code("ko-en").value(), runtime::Cuda{}, clock)) {
    script->markers[kEnglish] = {.guess = asr::LanguageGuess{"en", 0.9f}};
    script->markers[kKorean] = {.guess = asr::LanguageGuess{"ko", 0.9f}};
    pauses.quiet_point = [this](std::uint64_t from, std::uint64_t to, std::uint64_t) -> std::optional<std::uint64_t> {
      if (pause_at < from || pause_at > to) return std::nullopt;
      return pause_at;
    };
    pauses.longest = [](std::uint64_t, std::uint64_t) { return std::optional<std::uint64_t>(); };
  }

  // english_then: 3 s of English, then `after`.
  void english_then(std::vector<float> after) {
    audio.assign(48000, kEnglish);
    audio.insert(audio.end(), after.begin(), after.end());
    pause_at = kStart + 48000;
  }
  ProbeBuffer buffer() const { return {.samples = audio, .start = kStart}; }

  base::ManualClock clock;
  std::shared_ptr<CheckScript> script;
  ReverseCheck state;
  Pauses pauses;
  std::uint64_t pause_at = 0;
  std::vector<float> audio;
  std::vector<TurnProbe> probes;
};

TEST_F(TurnStepsTest, APartOf48000SamplesConfirmsWithoutIdentification) {
  english_then(std::vector<float>(48000, kKorean));
  const auto change = reverse_turn_step(state, probes, buffer(), pauses);
  ASSERT_TRUE(change);
  EXPECT_EQ(*change, (TurnChange{.before = "en", .after = "ko", .at = kStart + 48000}));
  EXPECT_EQ(script->detects, 2);  // the turn probe's two sides only
  ASSERT_TRUE(state.last_heard);
  EXPECT_EQ(*state.last_heard, clock.now());
  EXPECT_EQ(state.empty_count, 0u);
}

TEST_F(TurnStepsTest, APartOf48001SamplesNeedsBothEndsToMatch) {
  struct Case {
    const char* name;
    std::string tail;
    bool confirmed;
  };
  const std::vector<Case> cases = {{"both ends Korean", "ko", true}, {"the last 3 s English", "en", false}};
  for (const Case& c : cases) {
    script->markers[kTail] = {.guess = asr::LanguageGuess{c.tail, 0.9f}};
    std::vector<float> after(48001, kTail);
    after.front() = kKorean;  // the whole part and its first 3 s read Korean; its last 3 s are the tail's
    english_then(after);
    probes.clear();
    state.last_heard.reset();
    const int before = script->detects;
    EXPECT_EQ(reverse_turn_step_strict(state, probes, buffer(), pauses).has_value(), c.confirmed) << c.name;
    EXPECT_EQ(script->detects - before, 4) << c.name;
    EXPECT_EQ(state.last_heard.has_value(), c.confirmed) << c.name;
  }
}

TEST_F(TurnStepsTest, AChangeThatIsNotTheOtherSidesLanguageIsNoAnswer) {
  script->markers[kTail] = {.guess = asr::LanguageGuess{"ja", 0.9f}};
  english_then(std::vector<float>(48000, kTail));
  EXPECT_FALSE(reverse_turn_step(state, probes, buffer(), pauses));
  EXPECT_FALSE(state.last_heard);
}

TEST_F(TurnStepsTest, TheWindowedStepWaitsForTheWindowAndAPauseFollowsASlowStep) {
  english_then(std::vector<float>(48000, kKorean));
  // Outside the window: nothing, and the model is not used; the other steps still run.
  EXPECT_FALSE(reverse_turn_probe(state, probes, buffer(), pauses));
  EXPECT_EQ(script->detects, 0);

  state.last_heard = clock.now();
  script->markers[kEnglish].latency = 800ms;
  script->markers[kKorean].latency = 800ms;
  const base::SteadyTime t0 = clock.now();
  ASSERT_TRUE(reverse_turn_probe(state, probes, buffer(), pauses));
  ASSERT_TRUE(state.paused_until);
  EXPECT_EQ(*state.paused_until, t0 + 1600ms + 20s);
  EXPECT_EQ(*state.last_heard, t0 + 1600ms);
  // Paused: no turn check, and no live probe.
  probes.clear();
  const int before = script->detects;
  EXPECT_FALSE(reverse_turn_probe(state, probes, buffer(), pauses));
  EXPECT_EQ(script->detects, before);
  EXPECT_TRUE(checks_paused(state, clock.now() + 20s - 1ms));
  EXPECT_FALSE(probe_send(state, audio));
  // On the CPU the windowed step never runs.
  state.paused_until.reset();
  state.runs_on = RunsOn::Cpu;
  EXPECT_FALSE(reverse_turn_probe(state, probes, buffer(), pauses));
  EXPECT_EQ(script->detects, before);
}

TEST_F(TurnStepsTest, LanguageAtBothEnds) {
  ScriptedCheck model(script, &clock);
  EXPECT_TRUE(language_at_ends(model, std::vector<float>(48000, kEnglish), "ko"));
  EXPECT_FALSE(language_at_ends(model, std::vector<float>(48001, kEnglish), "ko"));
  EXPECT_TRUE(language_at_ends(model, std::vector<float>(48001, kKorean), "ko"));
  script->markers[kKorean].guess = asr::LanguageGuess{"ko", 0.79f};
  EXPECT_FALSE(language_at_ends(model, std::vector<float>(48001, kKorean), "ko"));
  script->markers[kKorean].detect_fails = true;
  EXPECT_FALSE(language_at_ends(model, std::vector<float>(48001, kKorean), "ko"));
}

}  // namespace
}  // namespace tavro::engine
