// The check of a Boost sentence on the listening thread with a scripted check model: each verdict, the words
// the sentence keeps and its one log line.
#include "engine/other_side/boost_check.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/log.h"
#include "engine/testing/scripted_check.h"

namespace tavro::engine {
namespace {

using testing::CheckScript;
using testing::filled;
using testing::ScriptedCheck;
using Words = std::vector<asr::TimedWord>;

// The test and the model inside `state` share one script, so changing `script->markers` between
// calls changes what the model answers even though the model itself was moved into `state`.
class BoostCheckTest : public ::testing::Test {
 protected:
  BoostCheckTest()
      : script(std::make_shared<CheckScript>()),
        state(reverse_check_new(std::make_unique<ScriptedCheck>(script, &clock),
                                translate::pack_by_code("ko-en").value(), runtime::Cuda{}, clock)) {}

  // `clock` and `script` must stay declared before `state`: members are built in declaration
  // order, and the initializer of `state` uses both.
  base::ManualClock clock;
  std::shared_ptr<CheckScript> script;
  ReverseCheck state;
};

TEST_F(BoostCheckTest, EachVerdictKeepsTheWordsItNames) {
  const Words cloud = {{.text = " Hello,"}, {.text = " world"}};
  const Words other = {{.text = " Yellow"}, {.text = " world"}};
  struct Case {
    const char* name;
    Words device;
    std::optional<float> score;
    bool fails;
    std::uint32_t tag;
    bool keeps_device;
    const char* verdict;
  };
  // The first three rows carry a score of -0.1, which would count as sure, so failure, silence and
  // sameness are shown to be decided ahead of the score. The last three share the same words, so
  // the score alone tells them apart: -0.30 is still sure, -0.31 no longer is.
  const std::vector<Case> cases = {
      {"the device fails",
       {},
       -0.1f,
       true,
       CheckVerdict::kFailed,
       false,
       "the cloud's words (the device's pass failed)"},
      {"the device hears nothing",
       {{.text = " ..."}},
       -0.1f,
       false,
       CheckVerdict::kNothing,
       false,
       "the cloud's words (the device heard nothing)"},
      {"the same but for case and punctuation",
       {{.text = " hello"}, {.text = " World!"}},
       -0.1f,
       false,
       CheckVerdict::kSame,
       false,
       "the cloud's words (the device heard the same)"},
      {"sure of other words at -0.30", other, -0.30f, false, CheckVerdict::kSureOther, true,
       "the device's words (sure at -0.30)"},
      {"unsure at -0.31", other, -0.31f, false, CheckVerdict::kUnsure, false,
       "the cloud's words (the device unsure at -0.31)"},
      {"unscored", other, std::nullopt, false, CheckVerdict::kUnscored, false,
       "the cloud's words (the device's words unscored)"},
  };
  for (const Case& c : cases) {
    // The marker key 1.0 is the value the samples are filled with, which ties this script entry to
    // the audio passed below.
    script->markers[1.0f] = {.words = c.device, .score = c.score, .transcribe_fails = c.fails};
    base::LogCapture log;
    // `cloud` is const and is copied into the call, so it can still be compared with the result
    // afterwards.
    const JudgedBoost judged = boost_sentence_judge(state, "ko", filled(32000, 1.0f), cloud);
    EXPECT_EQ(judged.verdict.tag, c.tag) << c.name;
    EXPECT_EQ(judged.words, c.keeps_device ? c.device : cloud) << c.name;
    EXPECT_EQ(judged.status, "checked on the GPU") << c.name;
    EXPECT_EQ(judged.verdict.display(), c.verdict) << c.name;
  }
  script->markers[1.0f] = {.words = other, .score = -0.31f};
  base::LogCapture log;
  // The newline and the angle brackets are dropped from the logged tag, leaving "kob", so the
  // message stays on one line.
  EXPECT_EQ(boost_sentence_check(state, "ko\n<b>", filled(32000, 1.0f), cloud), cloud);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"tavro-engine: a sentence Boost named kob, checked on the GPU: the "
                                                  "cloud's words (the device unsure at -0.31)"});
}

TEST_F(BoostCheckTest, OffTheGpuForAFoundPackOrWithTurnsTheSentenceIsNotChecked) {
  const Words cloud = {{.text = " 네"}};
  // Each pass starts from a fresh state built like the fixture's and changes one field, so each
  // condition is shown to be enough by itself.
  for (int which = 0; which < 3; ++which) {
    ReverseCheck probe = reverse_check_new(std::make_unique<ScriptedCheck>(script, &clock),
                                           translate::pack_by_code("ko-en").value(), runtime::Cuda{}, clock);
    if (which == 0) probe.runs_on = RunsOn::Cpu;
    if (which == 1) probe.pack_origin = PackOrigin::Found;
    // An empty Turns object is enough: the condition looks at whether the pointer is set, not at
    // what it holds.
    if (which == 2) probe.turns = std::make_shared<Turns>();
    base::LogCapture log;
    EXPECT_EQ(boost_sentence_check(probe, "ko", filled(32000, 1.0f), cloud), cloud);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"tavro-engine: a sentence Boost named ko, not checked: the "
                                                    "cloud's words (no check runs for it here)"});
  }
  // The script is shared by all three probes, so zero here means no pass ran at all, not that a
  // transcription was made and dropped.
  EXPECT_EQ(script->transcribes, 0);
}

TEST_F(BoostCheckTest, ASentenceWithoutWordsIsJudged) {
  // The score of -0.1 is above the -0.30 limit, so an empty cloud sentence takes the device's
  // words like any other sentence.
  script->markers[1.0f] = {.words = {{.text = " 네"}}, .score = -0.1f};
  const JudgedBoost judged = boost_sentence_judge(state, "ko", filled(32000, 1.0f), {});
  EXPECT_EQ(judged.verdict.tag, CheckVerdict::kSureOther);
  EXPECT_EQ(judged.words, (Words{{.text = " 네"}}));
}

}  // namespace
}  // namespace tavro::engine
