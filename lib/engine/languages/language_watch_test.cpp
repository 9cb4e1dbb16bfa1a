/*
 * Tests how a watch turns a heard language tag into a role, a translation direction and a
 * candidate list, and how later evidence corrects an uncertain detection. Two kinds of evidence
 * are covered: the script of the line's text, and the languages noted for the same speaker's
 * earlier lines. Most tests walk a table of cases, each with its own watch or a fresh speaker
 * memory, so no case depends on the one before it. The relabel tests fill the memory first and
 * then look at the heard language, which the call changes in place.
 */
#include "engine/languages/language_watch.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

// The vote and the target override keep their initial values here, so a test that depends on
// either sets it on the returned watch.
LanguageWatch watch_of(std::string a, std::string b, std::uint8_t mode = kDetectionOff, bool two_way = false,
                       std::vector<std::string> extras = {}) {
  LanguageWatch watch;
  watch.pair = {.source = std::move(a), .target = std::move(b)};
  watch.mode = mode;
  watch.two_way = two_way;
  watch.extras = std::move(extras);
  return watch;
}

TEST(LanguageRoles, RolesAndDirections) {
  struct Case {
    const char* name;
    LanguageWatch watch;
    std::string_view tag;
    std::uint8_t role;
    LanguagePair direction;
  };
  // With the override, a heard "zh" goes into "en" and not into the pair's target "ko"; the case
  // just before it in the table has the same watch without the override.
  LanguageWatch overridden = watch_of("en", "ko", kDetectionAll);
  overridden.target_override = "en";
  // The role depends on the watch as much as on the tag: "zh" is served with kDetectionAll but
  // unserved with kDetectionOff, where the direction falls back to the pair's own en to ko.
  // Likewise "ko" goes ko to ko in a one-way watch and ko to en in a two-way one.
  const Case cases[] = {
      {"A", watch_of("en", "ko"), "en-US", kRoleA, {"en", "ko"}},
      {"B, one way", watch_of("en", "ko"), "ko", kRoleOwnOrExtra, {"ko", "ko"}},
      {"B, two way", watch_of("en", "ko", kDetectionAll, true), "ko", kRoleBTwoWay, {"ko", "en"}},
      {"an extra", watch_of("en", "ko", kDetectionAll, false, {"ja"}), "ja", kRoleOwnOrExtra, {"ja", "ja"}},
      {"a heard pack", watch_of("en", "ko", kDetectionAll), "zh", kRoleServed, {"zh", "ko"}},
      {"a heard pack into the override", overridden, "zh", kRoleServed, {"zh", "en"}},
      {"no heard packs without detection", watch_of("en", "ko"), "zh", kRoleUnserved, {"en", "ko"}},
      {"French has no pack", watch_of("en", "ko", kDetectionCandidates), "fr", kRoleUnserved, {"en", "ko"}},
      {"no pack from es into ja", watch_of("ko", "ja", kDetectionAll), "es", kRoleUnserved, {"ko", "ja"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(language_role(c.watch, c.tag), c.role);
    EXPECT_EQ(translation_direction(c.watch, c.tag), c.direction);
  }
}

TEST(LanguageRoles, CandidatesAreThePairTheExtrasAndTheLanguagesWithAHeardPack) {
  struct Case {
    LanguageWatch watch;
    std::vector<std::string> candidates;
  };
  // Order matters, as the vectors are compared element by element: the pair, then the extras, then
  // the languages with a pack. Tags are cut to their base and nothing is listed twice: en-US and
  // ko-KR with extras fr and ja give en, ko, fr, ja, and then only es and zh. With detection off
  // the list ends after the extras.
  const Case cases[] = {
      {watch_of("es", "en", kDetectionCandidates), {"es", "en", "ko", "zh", "ja"}},
      {watch_of("ko", "es", kDetectionCandidates), {"ko", "es", "en"}},
      {watch_of("en-US", "ko-KR", kDetectionCandidates, false, {"fr", "ja"}), {"en", "ko", "fr", "ja", "es", "zh"}},
      {watch_of("en", "ko", kDetectionOff, false, {"fr"}), {"en", "ko", "fr"}},
      {watch_of("fr", "de", kDetectionCandidates), {"fr", "de"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(candidate_languages(c.watch), c.candidates) << c.watch.pair.source << "/" << c.watch.pair.target;
  }
}

TEST(LineDirection, ATwoWayLineHeardAsAWhoseTextIsWrittenInBsScriptIsTakenAsB) {
  struct Case {
    const char* name;
    LanguageWatch watch;
    bool confident;
    std::string_view text;
    LineDirection expected;
  };
  // The line is turned round only when the watch is two-way, the detection is not confident and
  // the text is in B's script alone. "see you" in a ko/en watch becomes en to ko, while "오늘
  // meeting" stays because it also holds Hangul. The digits in "안녕하세요 42" do not count as a second
  // script.
  const Case cases[] = {
      {"en heard, Hangul only",
       watch_of("en", "ko", kDetectionCandidates, true),
       false,
       "안녕하세요 42",
       {kRoleBTwoWay, {"ko", "en"}}},
      {"ko heard, Latin only",
       watch_of("ko", "en", kDetectionCandidates, true),
       false,
       "see you",
       {kRoleBTwoWay, {"en", "ko"}}},
      {"mixed scripts stay",
       watch_of("ko", "en", kDetectionCandidates, true),
       false,
       "오늘 meeting",
       {kRoleA, {"ko", "en"}}},
      {"a confident detection stays",
       watch_of("ko", "en", kDetectionCandidates, true),
       true,
       "see you",
       {kRoleA, {"ko", "en"}}},
      {"one way stays", watch_of("ko", "en", kDetectionCandidates, false), false, "see you", {kRoleA, {"ko", "en"}}},
      {"an unknown script stays",
       watch_of("ja", "en", kDetectionCandidates, true),
       false,
       "see you",
       {kRoleA, {"ja", "en"}}},
      {"one script on both sides",
       watch_of("en", "es", kDetectionCandidates, true),
       false,
       "hola",
       {kRoleA, {"en", "es"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts as language A with role A, so an expected kRoleBTwoWay can only come from
    // the correction.
    const HeardLanguage heard{.language = c.watch.pair.source, .confident = c.confident, .role = kRoleA};
    EXPECT_EQ(line_direction(c.watch, heard, c.text), c.expected);
  }
}

TEST(SpeakerLanguages, TheRingKeepsTheLastFourBasesPerSpeaker) {
  SpeakerLanguages memory;
  // Five notes go into a ring of four: "en-US" is pushed out, "ko-KR" is stored as "ko", and
  // repeated languages stay as separate entries.
  for (std::string_view tag : {"en-US", "ko", "ko", "ja", "ko-KR"}) speaker_language_note(memory, 7, tag);
  // A line without a speaker must not create an entry, so the size stays 1.
  speaker_language_note(memory, std::nullopt, "fr");
  ASSERT_EQ(memory.size(), 1u);
  EXPECT_EQ(memory[7], (std::deque<std::string>{"ko", "ko", "ja", "ko"}));
}

TEST(SpeakerLanguages, AnUnsureLineTakesItsSpeakersLanguage) {
  const LanguageWatch watch = watch_of("en", "ko", kDetectionCandidates);
  struct Case {
    const char* name;
    std::vector<std::string> ring;
    bool unsure;
    std::optional<std::uint32_t> speaker;
    bool changed;
    std::string language;
    bool still_unsure;
  };
  // The expected language is that of the newest ring entry: {"en", "ko", "ko"} gives "ko" and
  // {"ko", "ko", "en"} keeps "en". Clearing `unsure` takes more agreement: three or four equal
  // entries clear it here, while two equal ones, or three mixed ones, do not.
  const Case cases[] = {
      {"four Korean lines", {"ko", "ko", "ko", "ko"}, true, 1, true, "ko", false},
      {"two Korean lines", {"ko", "ko"}, true, 1, true, "ko", true},
      {"three lines, one English", {"en", "ko", "ko"}, true, 1, true, "ko", true},
      {"the speaker spoke English", {"ko", "ko", "en"}, true, 1, false, "en", true},
      {"all English clears unsure only", {"en", "en", "en"}, true, 1, false, "en", false},
      {"a sure line", {"ko", "ko", "ko", "ko"}, false, 1, false, "en", false},
      {"no speaker", {"ko", "ko", "ko", "ko"}, true, std::nullopt, false, "en", true},
      {"a speaker without a ring", {}, true, 2, false, "en", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpeakerLanguages memory;
    for (const std::string& code : c.ring) speaker_language_note(memory, 1, code);
    HeardLanguage heard{.language = "en", .unsure = c.unsure, .role = kRoleA};
    EXPECT_EQ(speaker_language_relabel(memory, watch, heard, c.speaker), c.changed);
    EXPECT_EQ(heard.language, c.language);
    EXPECT_EQ(heard.unsure, c.still_unsure);
    // A relabel has to update the role together with the language: "ko" in this one-way en/ko
    // watch is kRoleOwnOrExtra, and an unchanged line keeps the kRoleA it came with.
    EXPECT_EQ(heard.role, c.changed ? kRoleOwnOrExtra : kRoleA);
  }
}

TEST(SpeakerLanguages, OnlyALineInTheCurrentLanguageIsRelabelled) {
  LanguageWatch watch = watch_of("en", "ko", kDetectionCandidates);
  // The vote's language differs from the pair's source on purpose, so the test shows which of the
  // two counts as current.
  watch.vote = asr::language_vote_new("ja");
  SpeakerLanguages memory;
  speaker_language_note(memory, 1, "ko");
  HeardLanguage in_a{.language = "en", .unsure = true};
  EXPECT_FALSE(speaker_language_relabel(memory, watch, in_a, 1)) << "the vote's current language is ja";
  // "ja-JP" matches the vote's "ja" by its base, and a single noted line is enough to change the
  // language.
  HeardLanguage in_current{.language = "ja-JP", .unsure = true};
  EXPECT_TRUE(speaker_language_relabel(memory, watch, in_current, 1));
  EXPECT_EQ(in_current.language, "ko");
}

}  // namespace
}  // namespace tavro::engine
