// The session loop's small questions around the device check: readiness, too few English words, unsure cloud
// words, a line's doubtful words and the note of a language heard.
#include "engine/other_side/word_checks.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/testing/scored_words.h"

namespace tavro::engine {
namespace {

using testing::scored_words;
using Words = std::vector<asr::TimedWord>;

// Builds n words starting 0.4 s apart. The leading space in each text starts a new word, since a
// piece without one joins the word before it. The default score of -0.1 lies above the -0.5 limit,
// so such words count as sure; n = 0 gives an empty list.
Words words_of(int n, float score = -0.1f) {
  Words out;
  for (int i = 0; i < n; ++i)
    out.push_back({.text = " word", .start = 0.4f * static_cast<float>(i), .confidence = score});
  return out;
}

// One state is changed step by step, so each expectation rests on the assignments above it and the
// order matters.
TEST(WordChecksTest, OnlyACpuStandingInForAGpuIsCheckReady) {
  base::ManualClock clock;
  ReverseCheck state = reverse_check_new(nullptr, translate::pack_by_code("ko-en").value(), runtime::Cpu{}, clock);
  EXPECT_FALSE(check_ready(state));
  state.runs_on = RunsOn::CpuInsteadOfGpu;
  EXPECT_TRUE(check_ready(state));
  EXPECT_EQ(check_state_if_ready(&state, false, nullptr), &state);
  EXPECT_EQ(check_state_if_ready(&state, true, nullptr), nullptr);
  EXPECT_EQ(check_state_if_ready(nullptr, false, nullptr), nullptr);
  // Running on the GPU separates the two questions: the other side is still free to run, but the
  // state takes no queued checks.
  state.runs_on = RunsOn::Gpu;
  EXPECT_EQ(other_side_if_free(&state, false, nullptr), &state) << "free, though not check-ready";
  EXPECT_EQ(other_side_if_free(&state, true, nullptr), nullptr) << "music";
  EXPECT_EQ(other_side_if_free(nullptr, false, nullptr), nullptr);
  state.runs_on = RunsOn::CpuInsteadOfGpu;
  // Three words at -0.9 over 32000 samples (2 s) are unsure enough to wait. The next two calls
  // change one thing each, first music and then sure words, and either one alone removes the wait.
  const Words unsure = words_of(3, -0.9f);
  EXPECT_TRUE(boost_needs_check(&state, false, nullptr, unsure, "word word word", 32000).wait);
  EXPECT_FALSE(boost_needs_check(&state, true, nullptr, unsure, "word word word", 32000).wait);
  EXPECT_FALSE(boost_needs_check(&state, false, nullptr, words_of(3), "word word word", 32000).wait);
  state.pack_origin = PackOrigin::Found;
  EXPECT_FALSE(check_ready(state));
  // The pack origin is put back first, so that the turns alone explain the last refusal.
  state.pack_origin = PackOrigin::OwnPair;
  state.turns = std::make_shared<Turns>();
  EXPECT_FALSE(check_ready(state));
}

TEST(WordChecksTest, TooFewEnglishWordsOnlyWhereTheCpuStandsInForAGpu) {
  const translate::LanguagePack english = translate::pack_by_code("ko-en").value();
  const translate::LanguagePack korean = translate::pack_by_code("en-ko").value();
  struct Case {
    const char* name;
    const translate::LanguagePack* pack;
    std::optional<RunsOn> runs_on;
    int words;
    std::uint64_t samples;
    bool too_few;
  };
  // At 16 kHz, 32000 samples are 2 s: one word is fewer than 2, two words are not. 22400 samples
  // (1.4 s) fall under the 1.5 s minimum, so even no word passes, while 24000 meet it exactly. The
  // later rows keep the first row's word and length and change only the device or the pack.
  const std::vector<Case> cases = {
      {"2 s, 1 word", &english, RunsOn::CpuInsteadOfGpu, 1, 32000, true},
      {"2 s, 2 words", &english, RunsOn::CpuInsteadOfGpu, 2, 32000, false},
      {"1.4 s, no word", &english, RunsOn::CpuInsteadOfGpu, 0, 22400, false},
      {"1.5 s, 1 word", &english, RunsOn::CpuInsteadOfGpu, 1, 24000, true},
      {"on the GPU", &english, RunsOn::Gpu, 1, 32000, false},
      {"on the CPU asked for", &english, RunsOn::Cpu, 1, 32000, false},
      {"no check", &english, std::nullopt, 1, 32000, false},
      {"no pack", nullptr, RunsOn::CpuInsteadOfGpu, 1, 32000, false},
      {"a Korean target", &korean, RunsOn::CpuInsteadOfGpu, 1, 32000, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(english_too_few_words(c.pack, c.runs_on, words_of(c.words), c.samples), c.too_few) << c.name;
  }
}

TEST(WordChecksTest, UnsureCloudWords) {
  struct Case {
    const char* name;
    Words words;
    const char* language;
    CloudDoubt want;
  };
  // Two unsure pieces are counted but give no doubt, as the share rules need more than two scored
  // pieces or at least three words. One of three is exactly a third and is enough. A score of -0.5
  // itself is not below the limit. The Korean words carry no scores, so only the language they
  // read as can raise the doubt.
  const std::vector<Case> cases = {
      {"two scored pieces, both unsure", words_of(2, -0.9f), "en", {2, false}},
      {"three pieces, one unsure",
       scored_words({{" a", 0, -0.9f}, {" b", 0.3f, -0.1f}, {" c", 0.6f, -0.1f}}),
       "en",
       {1, true}},
      {"-0.5 is sure", scored_words({{" a", 0, -0.5f}, {" b", 0.3f, -0.1f}, {" c", 0.6f, -0.1f}}), "en", {0, false}},
      {"sure words", words_of(3, 0), "en", {0, false}},
      {"Korean read for English",
       scored_words({{" 안녕하세요", 0, std::nullopt}, {" 반갑습니다", 0.4f, std::nullopt}}),
       "en",
       {0, true}},
  };
  for (const Case& c : cases) EXPECT_EQ(cloud_words_unsure(c.words, c.language), c.want) << c.name;
  // Word pieces of one word count as one word: three words, one with an unsure piece.
  Words pieces =
      scored_words({{" al", 0, -0.1f}, {"pha", 0.1f, -0.9f}, {" beta", 0.3f, -0.1f}, {" gamma", 0.6f, -0.1f}});
  // One unsure piece of four is under a third, so the piece rule does not fire; one word of three
  // is a third, so the word rule does. The count still gives pieces, not words.
  EXPECT_EQ(cloud_words_unsure(pieces, "en"), (CloudDoubt{1, true}));
}

TEST(WordChecksTest, ADoubtfulLineLastsASecond) {
  const Words unsure = words_of(3, -0.9f);
  // 15999 samples are one short of a second, so the same unsure words are passed over until the
  // line reaches 16000.
  EXPECT_FALSE(line_words_doubtful(unsure, "en", 15999));
  EXPECT_TRUE(line_words_doubtful(unsure, "en", 16000));
  EXPECT_FALSE(line_words_doubtful(scored_words({{" hello", 0, -0.1f}, {" there", 0.4f, -0.1f}}), "en", 32000));
  // These scores are as sure as the English ones above, so the doubt comes from the language
  // alone.
  EXPECT_TRUE(
      line_words_doubtful(scored_words({{" 안녕하세요", 0, -0.1f}, {" 반갑습니다", 0.4f, -0.1f}}), "en", 32000));
}

TEST(WordChecksTest, AHeardLanguageOfAnotherBaseReplacesTheNote) {
  LanguageWatch watch{.pair = {.source = "en", .target = "ko"}};
  HeardNote note{.language = "en", .role = kRoleA};
  // "en-US" shares the base "en", so the note keeps its old text and does not take on the region.
  note_heard_language(note, watch, "en-US");
  EXPECT_EQ(note.language, std::optional<std::string>("en"));
  note_heard_language(note, watch, "ko");
  EXPECT_EQ(note.language, std::optional<std::string>("ko"));
  EXPECT_EQ(note.role, language_role(watch, "ko"));
}

}  // namespace
}  // namespace tavro::engine
