// The job runner over a scripted check model: what each payload identifies and transcribes, the spans that
// fall back one by one, and the language switch around a transcription.
#include "engine/other_side/check_job.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/testing/scripted_check.h"

namespace tavro::engine {
namespace {

using testing::CheckScript;
using testing::filled;
using testing::ScriptedCheck;

// `script` is declared before `model` because the model is built from it. The order of `languages`
// matters to the tests: "ko" is tried before "ja".
class CheckJobTest : public ::testing::Test {
 protected:
  CheckJobTest() : script(std::make_shared<CheckScript>()), model(script, nullptr) {}
  std::shared_ptr<CheckScript> script;
  ScriptedCheck model;
  const std::vector<std::string> languages{"ko", "ja"};
};

// Gives null when the result is Failed or NoLanguage, which is why the tests assert on the pointer
// before reading through it.
const CheckResult::Heard* heard(const CheckResult& result) { return std::get_if<CheckResult::Heard>(&result.value); }

TEST_F(CheckJobTest, SingleTranscribesInTheFirstListedLanguageTheGuessMatchesAtItsThreshold) {
  // The score of 0.6 lies between the two thresholds used below, so the same guess is refused at
  // 0.8 and accepted at 0.5. It matches the second listed language, so "ko" has to be passed over.
  script->markers[1.0f] = {.guess = asr::LanguageGuess{"ja-JP", 0.6f}, .words = {{.text = " はい"}}};
  const auto samples = filled(32000, 1.0f);

  CheckJobRun sure =
      check_job_run(model, samples, languages, {CheckPayload::Single{.current = "ko", .threshold = 0.8f}});
  EXPECT_EQ(sure.language, std::nullopt);
  ASSERT_EQ(sure.results.size(), 1u);
  const auto* none = std::get_if<CheckResult::NoLanguage>(&sure.results[0].value);
  ASSERT_NE(none, nullptr);
  ASSERT_TRUE(none->guess);
  // The refused guess travels with the NoLanguage result, in the model's own spelling and not as a
  // listed code.
  EXPECT_EQ(none->guess->code, "ja-JP");

  CheckJobRun doubtful =
      check_job_run(model, samples, languages, {CheckPayload::Single{.current = "ko", .threshold = 0.5f}});
  // The listed code comes back, not the "ja-JP" of the guess.
  EXPECT_EQ(doubtful.language, std::optional<std::string>("ja"));
  ASSERT_EQ(doubtful.results.size(), 1u);
  ASSERT_NE(heard(doubtful.results[0]), nullptr);
  ASSERT_EQ(heard(doubtful.results[0])->transcript.words.size(), 1u);
  EXPECT_EQ(heard(doubtful.results[0])->transcript.words[0].text, " はい");
  // Switched to Japanese for the transcription and back.
  EXPECT_EQ(script->switched_to, (std::vector<std::string>{"ja", "ko"}));
}

TEST_F(CheckJobTest, AFailingDetectionIsNoLanguageAndAFailingTranscriptionKeepsItsLanguage) {
  script->markers[1.0f] = {.detect_fails = true};
  script->markers[2.0f] = {.guess = asr::LanguageGuess{"ko", 0.9f}, .transcribe_fails = true};
  CheckJobRun failed = check_job_run(model, filled(16000, 1.0f), languages, {CheckPayload::Single{"ko", 0.8f}});
  ASSERT_EQ(failed.results.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<CheckResult::NoLanguage>(failed.results[0].value));
  CheckJobRun broken = check_job_run(model, filled(16000, 2.0f), languages, {CheckPayload::Single{"ko", 0.8f}});
  ASSERT_EQ(broken.results.size(), 1u);
  const auto* error = std::get_if<CheckResult::Failed>(&broken.results[0].value);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->language, "ko");
  // The language was found before the transcription failed, so the run reports it beside the
  // Failed result.
  EXPECT_EQ(broken.language, std::optional<std::string>("ko"));
}

TEST_F(CheckJobTest, PlainAndProbeIdentifyTheLastThreeSecondsAndTheWholeStretch) {
  script->markers[1.0f] = {.guess = asr::LanguageGuess{"ko", 0.9f}, .words = {{.text = " 네"}}};
  // 64000 samples are four seconds, longer than the three-second tail, so two detections are due:
  // the last 48000 samples first, then all 64000.
  CheckJobRun plain = check_job_run(model, filled(64000, 1.0f), languages, {CheckPayload::Plain{}});
  EXPECT_EQ(plain.language, std::optional<std::string>("ko"));
  EXPECT_TRUE(plain.results.empty());
  EXPECT_EQ(script->detect_sizes, (std::vector<std::size_t>{48000, 64000}));
  EXPECT_EQ(script->transcribes, 0);

  // The script keeps adding to this record, so it is emptied to leave just the probe's detections
  // for the next expectation.
  script->detect_sizes.clear();
  CheckJobRun probe = check_job_run(model, filled(48000, 1.0f), languages, {CheckPayload::Probe{"ko"}});
  EXPECT_EQ(script->detect_sizes, (std::vector<std::size_t>{48000}));  // three seconds: looked at once
  ASSERT_EQ(probe.results.size(), 1u);
  ASSERT_NE(heard(probe.results[0]), nullptr);
  EXPECT_TRUE(script->switched_to.empty());  // already Korean
  // A probe that hears none of the languages still has its one result: nothing heard.
  script->markers[2.0f] = {.guess = asr::LanguageGuess{"fr", 0.9f}};
  CheckJobRun empty = check_job_run(model, filled(48000, 2.0f), languages, {CheckPayload::Probe{"ko"}});
  EXPECT_EQ(empty.language, std::nullopt);
  ASSERT_EQ(empty.results.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<CheckResult::NoLanguage>(empty.results[0].value));

  // A silent last three seconds that hear nothing: the whole stretch does not count alone.
  std::vector<float> ends_quiet = filled(96000, 1.0f);
  // The first half would match Korean by itself, but the zeroed tail matches nothing, and
  // identification stops there.
  std::fill(ends_quiet.end() - 48000, ends_quiet.end(), 0.0f);
  EXPECT_EQ(check_job_run(model, ends_quiet, languages, {CheckPayload::Plain{}}).language, std::nullopt);
}

TEST_F(CheckJobTest, SpansTranscribeTheJoinedStretchOnceOrEachSpanWhenItGivesNoWords) {
  script->markers[1.0f] = {.guess = asr::LanguageGuess{"ko", 0.9f}, .words = {{.text = " 하나"}}};
  script->markers[2.0f] = {.guess = asr::LanguageGuess{"en", 0.9f}};
  std::vector<float> joined = filled(64000, 1.0f);
  // Adds 8000 zero samples, half a second, between the lines. The first line fills 0 to 64000 and
  // the second 72000 to 136000, the bounds given in `spans`.
  joined.resize(72000, 0.0f);
  const std::vector<float> second = filled(64000, 2.0f);
  joined.insert(joined.end(), second.begin(), second.end());
  const std::vector<LineSpan> spans{{0, 64000}, {72000, 136000}};

  // The joined stretch is told by its loudest line (English): no match, so each span is checked alone.
  CheckJobRun each = check_job_run(model, joined, languages, {CheckPayload::Spans{spans, "ko", 0.5f}});
  ASSERT_EQ(each.results.size(), 2u);
  ASSERT_NE(heard(each.results[0]), nullptr);
  EXPECT_FALSE(heard(each.results[0])->joined);
  // The second line is English, which is not listed, yet it keeps its place in the results as
  // NoLanguage.
  EXPECT_TRUE(std::holds_alternative<CheckResult::NoLanguage>(each.results[1].value));
  // The language comes from the first span that found one; the second span's miss does not clear
  // it.
  EXPECT_EQ(each.language, std::optional<std::string>("ko"));

  // Both lines Korean: one joined transcription.
  script->markers[2.0f] = script->markers[1.0f];
  // The guess of 0.9 clears the 0.8 floor that applies to the joined stretch despite the 0.5 asked
  // for, and the transcription has words, so no span is checked alone.
  CheckJobRun once = check_job_run(model, joined, languages, {CheckPayload::Spans{spans, "ko", 0.5f}});
  ASSERT_EQ(once.results.size(), 1u);
  ASSERT_NE(heard(once.results[0]), nullptr);
  EXPECT_TRUE(heard(once.results[0])->joined);
}

TEST_F(CheckJobTest, NamedTranscribesInTheNamedLanguageWithoutIdentifying) {
  // The scripted guess is an unlisted language at 0.99. Had the job identified the audio, it would
  // have ended as NoLanguage, so a Heard result shows that the given name was used.
  script->markers[1.0f] = {.guess = asr::LanguageGuess{"en", 0.99f}, .words = {{.text = " 좋아요"}}};
  // "ko" is the named language and "ja" the model's current one, so the model switches to "ko" and
  // then back to "ja".
  CheckJobRun named = check_job_run(model, filled(304000, 1.0f), languages, {CheckPayload::Named{"ko", "ja"}});
  EXPECT_EQ(script->detects, 0);
  EXPECT_EQ(named.language, std::optional<std::string>("ko"));
  ASSERT_EQ(named.results.size(), 1u);
  EXPECT_NE(heard(named.results[0]), nullptr);
  EXPECT_EQ(script->switched_to, (std::vector<std::string>{"ko", "ja"}));
}

}  // namespace
}  // namespace tavro::engine
