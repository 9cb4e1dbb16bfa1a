/*
 * Drives the detection functions with a scripted recognizer, so each case fixes what was detected
 * and then checks the language, flags, notice and watch state that follow. Audio is silence of a
 * chosen length, since only its duration matters to the code under test here. Many cases reuse one
 * watch over several calls, because votes, reported languages and text decisions carry over from
 * one stretch to the next; the order of those calls is part of the test. The text checks need no
 * recognizer and work on hand-built HeardLanguage values.
 */
#include "engine/languages/language_detection.h"

#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

// Detecting: answers the queued detections in turn (none when the queue is empty), records what it is asked
// and what it is switched to.
class Detecting final : public asr::Recognizer {
 public:
  // One queue serves both kinds of detection, so answers are used in call order whichever method
  // is asked.
  std::deque<asr::AsrResult<std::optional<asr::LanguageGuess>>> answers;
  std::vector<std::vector<std::string>> among;  // the candidates of each detect_language_among
  int free_detections = 0;
  std::vector<std::string> switched_to;
  bool switch_fails = false;

  std::string describe() const override { return "detecting"; }
  asr::AsrResult<asr::Transcript> transcribe(std::span<const float>) override { return asr::Transcript{}; }
  asr::AsrResult<std::optional<asr::LanguageGuess>> detect_language(std::span<const float>) override {
    ++free_detections;
    return next();
  }
  asr::AsrResult<std::optional<asr::LanguageGuess>> detect_language_among(std::span<const float>,
                                                                          std::span<const std::string> codes) override {
    among.emplace_back(codes.begin(), codes.end());
    return next();
  }
  // A failure returns before recording, so `switched_to` lists successful switches only.
  asr::AsrResult<void> set_language(std::string_view language) override {
    if (switch_fails) return std::unexpected(asr::cannot_switch_error(language));
    switched_to.emplace_back(language);
    return {};
  }

 private:
  // An empty queue gives a successful result without a guess, not an error. The callers record the
  // request before calling this, so a test can still tell "asked, nothing found" from "never
  // asked".
  asr::AsrResult<std::optional<asr::LanguageGuess>> next() {
    if (answers.empty()) return std::optional<asr::LanguageGuess>{};
    auto answer = std::move(answers.front());
    answers.pop_front();
    return answer;
  }
};

// Makes 16000 samples per second, so 3.2 gives 51200 samples. The cast drops any fraction of a
// sample.
std::vector<float> seconds(double length) { return std::vector<float>(static_cast<std::size_t>(length * 16000), 0.0f); }

asr::LanguageGuess guess(std::string code, float probability) {
  return {.code = std::move(code), .probability = probability};
}

LanguageWatch voting(std::string a, std::string b, std::uint8_t mode = kDetectionAll) {
  LanguageWatch watch;
  watch.pair = {.source = a, .target = std::move(b)};
  // `a` is copied into the pair above rather than moved, because the vote is started from it here.
  watch.vote = asr::language_vote_new(a);
  watch.mode = mode;
  return watch;
}

// Gives none both without a notice and for a notice of the other kind, so a comparison with none
// does not prove that nothing was sent.
std::optional<std::string> notice_language(const HeardLanguage& heard, bool detected) {
  if (!heard.notice) return std::nullopt;
  if (detected) {
    if (const auto* n = std::get_if<Notice::LanguageDetected>(&heard.notice->value)) return n->language;
  } else if (const auto* n = std::get_if<Notice::OtherLanguage>(&heard.notice->value)) {
    return n->language;
  }
  return std::nullopt;
}

// Each 3.2 second stretch passes the 3 second minimum and 0.9 is accepted, so the stretch is "ko"
// from the first call, while the vote's current language and the notice wait for the third.
TEST(HeardLanguageVote, TheVoteChangesOnTheThirdConfidentDetectionOnly) {
  LanguageWatch watch = voting("en", "ko");
  Detecting recognizer;
  for (int i = 0; i < 3; ++i) recognizer.answers.emplace_back(guess("ko", 0.9f));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    HeardLanguage heard = heard_language_vote(watch, recognizer, seconds(3.2), std::nullopt);
    EXPECT_EQ(heard.language, "ko") << "a confident detection names the stretch's language at once";
    EXPECT_TRUE(heard.confident);
    EXPECT_FALSE(heard.weak);
    EXPECT_FALSE(heard.unsure);
    // "ko" is B and `two_way` is off by default, hence this role rather than kRoleBTwoWay.
    EXPECT_EQ(heard.role, kRoleOwnOrExtra);
    // Indexes 0 and 1 expect no notice; index 2 is the push on which the outcome reports a change.
    EXPECT_EQ(notice_language(heard, true), i == 2 ? std::optional<std::string>("ko") : std::nullopt);
  }
  EXPECT_EQ(watch.vote->current, "ko");
  EXPECT_EQ(recognizer.free_detections, 3);
}

TEST(HeardLanguageVote, StretchesThatGiveNoConfidentDetection) {
  struct Case {
    const char* name;
    double length;
    std::optional<asr::AsrResult<std::optional<asr::LanguageGuess>>> answer;
    std::optional<std::string_view> given;
    std::string language;
    bool weak;
    int detections;
  };
  // At 4.0 seconds a 0.7 guess is long enough but not accepted, so it is weak and yields the
  // vote's current "en", even over a given "ko". At 2.9 seconds the 0.99 guess stays in the queue
  // unread. A failed or empty detection is not weak, so the given language or the current one is
  // used.
  const Case cases[] = {
      {"a weak detection keeps the current language", 4.0, guess("ko", 0.7f), std::nullopt, "en", true, 1},
      {"a weak detection ignores the given language", 4.0, guess("ko", 0.7f), "ko", "en", true, 1},
      {"a short stretch is not detected", 2.9, guess("ko", 0.99f), std::nullopt, "en", false, 0},
      {"a short stretch takes the given language", 2.9, guess("ko", 0.99f), "ja", "ja", false, 0},
      {"a failed detection", 4.0, std::unexpected(asr::AsrError{}), "es", "es", false, 1},
      {"no detection", 4.0, std::optional<asr::LanguageGuess>{}, std::nullopt, "en", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh watch and recognizer for each row keep one row's vote and unread answers out of the
    // next.
    LanguageWatch watch = voting("en", "ko");
    Detecting recognizer;
    if (c.answer) recognizer.answers.push_back(*c.answer);
    const HeardLanguage heard = heard_language_vote(watch, recognizer, seconds(c.length), c.given);
    EXPECT_EQ(heard.language, c.language);
    EXPECT_EQ(heard.weak, c.weak);
    EXPECT_FALSE(heard.confident);
    EXPECT_FALSE(heard.notice);
    // Separates the rows that were asked and got nothing usable from those stopped by the length
    // gate.
    EXPECT_EQ(recognizer.free_detections, c.detections);
    EXPECT_TRUE(watch.vote->recent.empty()) << "nothing entered the vote";
  }
}

// Three accepted detections are what moves the vote for "ko" in the first test. The same number of
// "ja" leaves it at "en", which shows that extras leave before the push.
TEST(HeardLanguageVote, AnExtraLanguageIsTakenButNeverVoted) {
  LanguageWatch watch = voting("en", "ko");
  watch.extras = {"ja"};
  Detecting recognizer;
  for (int i = 0; i < 3; ++i) recognizer.answers.emplace_back(guess("ja", 0.95f));
  for (int i = 0; i < 3; ++i) {
    const HeardLanguage heard = heard_language_vote(watch, recognizer, seconds(3.0), std::nullopt);
    EXPECT_EQ(heard.language, "ja");
    EXPECT_TRUE(heard.confident);
    EXPECT_EQ(heard.role, kRoleOwnOrExtra);
    EXPECT_FALSE(heard.notice);
  }
  EXPECT_TRUE(watch.vote->recent.empty());
  EXPECT_EQ(watch.vote->current, "en");
}

// One second is under the minimum, so each language comes from `given` and no detection runs. The
// first "fr" is reported and the second is not; the empty one falls back to "en", which clears
// `other_heard`, so the next "fr" is reported again. "de" differs from the stored "fr" and is
// reported without a reset.
TEST(HeardLanguageVote, OtherLanguageIsSentOnceUntilAnotherLanguageIsHeard) {
  LanguageWatch watch = voting("en", "ko");
  Detecting recognizer;
  std::vector<std::optional<std::string>> notices;
  for (std::optional<std::string_view> given :
       {std::optional<std::string_view>("fr"), std::optional<std::string_view>("fr"), std::optional<std::string_view>(),
        std::optional<std::string_view>("fr"), std::optional<std::string_view>("de")}) {
    notices.push_back(notice_language(heard_language_vote(watch, recognizer, seconds(1.0), given), false));
  }
  EXPECT_EQ(notices, (std::vector<std::optional<std::string>>{"fr", std::nullopt, std::nullopt, "fr", "de"}));
}

// The first "fr" is accepted before the vote has moved, so it goes out as an other-language
// notice, and the second is silent. The third moves the vote and sends a language-detected notice
// instead. The fourth is silent because `other_heard` still holds "fr".
TEST(HeardLanguageVote, AVoteThatMovesToALanguageWithoutAPackCountsAsItsReport) {
  LanguageWatch watch = voting("en", "ko");
  Detecting recognizer;
  for (int i = 0; i < 4; ++i) recognizer.answers.emplace_back(guess("fr", 0.9f));
  EXPECT_EQ(notice_language(heard_language_vote(watch, recognizer, seconds(3), std::nullopt), false), "fr");
  EXPECT_FALSE(heard_language_vote(watch, recognizer, seconds(3), std::nullopt).notice);
  EXPECT_EQ(notice_language(heard_language_vote(watch, recognizer, seconds(3), std::nullopt), true), "fr");
  EXPECT_EQ(watch.other_heard, "fr");
  EXPECT_FALSE(heard_language_vote(watch, recognizer, seconds(3), std::nullopt).notice);
}

TEST(HeardLanguageVote, CandidateDetectionAsksAmongTheCandidatesAndMarksGuesses) {
  LanguageWatch watch = voting("es", "en", kDetectionCandidates);
  // Lowered so that the 1.5 second stretches below reach the recognizer; a new vote asks for 3
  // seconds.
  watch.vote->minimum_seconds = 1.0f;
  Detecting recognizer;
  recognizer.answers.emplace_back(guess("en", 0.6f));
  const HeardLanguage guessed = heard_language_vote(watch, recognizer, seconds(1.5), std::nullopt);
  ASSERT_EQ(recognizer.among.size(), 1u);
  // The pair comes first in its own order, then the pack languages that can be translated into B.
  // "es" and "en" appear once, as repeated bases are dropped.
  EXPECT_EQ(recognizer.among[0], (std::vector<std::string>{"es", "en", "ko", "zh", "ja"}));
  // The 0.6 guess for "en" is weak, so the stretch keeps the vote's "es" and is marked unsure.
  EXPECT_EQ(guessed.language, "es");
  EXPECT_TRUE(guessed.unsure);
  EXPECT_TRUE(guessed.weak);
  recognizer.answers.emplace_back(guess("en", 0.9f));
  // The same length with 0.9 is accepted, which clears `unsure` and names the stretch "en"
  // although the vote has not moved.
  const HeardLanguage sure = heard_language_vote(watch, recognizer, seconds(1.5), std::nullopt);
  EXPECT_EQ(sure.language, "en");
  EXPECT_FALSE(sure.unsure);
  EXPECT_EQ(recognizer.free_detections, 0);
}

// The stretch is long enough and a good answer is waiting, so the missing vote alone is what
// prevents detection. The fallback is then `given` or the pair's source.
TEST(HeardLanguageVote, WithoutAVoteTheStretchKeepsItsLanguage) {
  LanguageWatch watch;
  watch.pair = {.source = "en", .target = "ko"};
  Detecting recognizer;
  recognizer.answers.emplace_back(guess("ko", 0.99f));
  EXPECT_EQ(heard_language_vote(watch, recognizer, seconds(5), std::nullopt).language, "en");
  EXPECT_EQ(heard_language_vote(watch, recognizer, seconds(5), "ko").language, "ko");
  EXPECT_EQ(stretch_language(watch, recognizer, seconds(5), std::nullopt), "en");
  EXPECT_EQ(recognizer.free_detections, 0);
}

// Four calls meet four situations: 0.9 is accepted and beats the given "ja"; 0.5 is rejected, so
// "ja" stands; the queue is then empty, so the current "en" is used; and one second is too short
// to ask.
TEST(StretchLanguage, ReadsTheVoteWithoutFeedingIt) {
  LanguageWatch watch = voting("en", "ko");
  Detecting recognizer;
  recognizer.answers.emplace_back(guess("ko", 0.9f));
  recognizer.answers.emplace_back(guess("ko", 0.5f));
  EXPECT_EQ(stretch_language(watch, recognizer, seconds(3), "ja"), "ko");
  EXPECT_EQ(stretch_language(watch, recognizer, seconds(3), "ja"), "ja") << "not accepted";
  EXPECT_EQ(stretch_language(watch, recognizer, seconds(3), std::nullopt), "en");
  EXPECT_EQ(stretch_language(watch, recognizer, seconds(1), std::nullopt), "en") << "too short";
  // Even the accepted "ko" must leave no trace here, since heard_language_vote is what feeds the
  // vote.
  EXPECT_TRUE(watch.vote->recent.empty());
}

TEST(RecognizerLanguageApply, TheRecognizerIsSwitchedOnceItLeavesA) {
  LanguageWatch watch = voting("en", "ko");
  Detecting recognizer;
  // "en-US" counts as side A of an "en" pair, so the regional tag is skipped as well.
  recognizer_language_apply(watch, recognizer, "en-US");
  EXPECT_TRUE(recognizer.switched_to.empty()) << "A, never switched";
  recognizer.switch_fails = true;
  recognizer_language_apply(watch, recognizer, "ko");
  // If the failed call had set this flag, a later request for A would be sent to a recognizer that
  // never left it.
  EXPECT_FALSE(watch.switched) << "a failed switch changes nothing";
  EXPECT_FALSE(watch.applied);
  recognizer.switch_fails = false;
  recognizer_language_apply(watch, recognizer, "ko");
  // "en" is A again, but `switched` is now true, so the request goes through.
  recognizer_language_apply(watch, recognizer, "en");
  EXPECT_EQ(recognizer.switched_to, (std::vector<std::string>{"ko", "en"})) << "back to A explicitly";
  EXPECT_EQ(watch.applied, "en");

  LanguageWatch no_vote;
  no_vote.pair = watch.pair;
  // "ko" would be switched to if there were a vote; the count staying at 2 shows that the missing
  // vote stops it.
  recognizer_language_apply(no_vote, recognizer, "ko");
  EXPECT_EQ(recognizer.switched_to.size(), 2u);
}

TEST(LanguageWatchSetPair, ANewPairStartsAFreshVote) {
  LanguageWatch watch = voting("en", "ko");
  Detecting recognizer;
  for (int i = 0; i < 3; ++i) recognizer.answers.emplace_back(guess("ko", 0.9f));
  // The recognizer is deliberately not switched here: moving the vote does not touch `switched`,
  // which the checks below rely on.
  for (int i = 0; i < 3; ++i) (void)heard_language_vote(watch, recognizer, seconds(3), std::nullopt);
  ASSERT_EQ(watch.vote->current, "ko");
  // Serves as a marker: a kept vote still has 1.0, while a fresh one is back at 3.0.
  watch.vote->minimum_seconds = 1.0f;
  watch.text_checked = "es";
  watch.other_heard = "fr";

  // Only B really changes, as "en" and "en-US" share a base. The vote and `text_checked` survive,
  // but `other_heard` goes because which languages are served depends on the pair.
  language_watch_set_pair(watch, {.source = "en-US", .target = "ja"});
  EXPECT_EQ(watch.vote->current, "ko") << "the same A keeps its vote";
  EXPECT_EQ(watch.text_checked, "es");
  EXPECT_FALSE(watch.other_heard);
  EXPECT_FALSE(watch.switched);

  language_watch_set_pair(watch, {.source = "ja", .target = "ko"});
  EXPECT_EQ(watch.vote->current, "ja");
  EXPECT_TRUE(watch.vote->recent.empty());
  EXPECT_EQ(watch.vote->minimum_seconds, 3.0f);
  EXPECT_FALSE(watch.text_checked);
  // Without the flag set by the pair change, this call would be skipped as A.
  recognizer_language_apply(watch, recognizer, "ja");
  EXPECT_EQ(recognizer.switched_to, (std::vector<std::string>{"ja"})) << "switched even for the new A";
}

TEST(PairSpanishSide, EnglishAndSpanishOnly) {
  struct Case {
    LanguagePair pair;
    std::optional<std::string> side;
  };
  // Regional tags are reduced, so "es-MX" with "en-US" gives "es". Two equal sides give none,
  // because exactly one side has to be English.
  const Case cases[] = {
      {{"en", "es"}, "es"},         {{"es-MX", "en-US"}, "es"},   {{"en", "ko"}, std::nullopt},
      {{"es", "es"}, std::nullopt}, {{"en", "en"}, std::nullopt}, {{"ko", "es"}, std::nullopt},
  };
  for (const Case& c : cases) {
    LanguageWatch watch;
    watch.pair = c.pair;
    EXPECT_EQ(pair_spanish_side(watch), c.side) << c.pair.source << "/" << c.pair.target;
  }
}

TEST(HeardLanguageCheck, FunctionWordsDecideTheLanguageOfAnEnglishSpanishLine) {
  struct Case {
    const char* name;
    LanguagePair pair;
    std::uint8_t mode;
    bool confident;
    std::string_view text;
    std::uint8_t decided;
    std::string language;
  };
  // Each row after the first changes something that matters: one word fewer leaves the text
  // undecided, and a confident line, another mode or a pair without Spanish stops the check before
  // the text is read. The English row has "en" as B, which shows that the Spanish side may be
  // either one.
  const Case cases[] = {
      {"five words, Spanish", {"en", "es"}, kDetectionCandidates, false, "creo que es la mejor", 1, "es"},
      {"four words, Spanish", {"en", "es"}, kDetectionCandidates, false, "que es la casa", 0, "en"},
      {"English", {"es", "en"}, kDetectionCandidates, false, "it is the one that we have", 1, "en"},
      {"a confident line", {"en", "es"}, kDetectionCandidates, true, "creo que es la mejor", 0, "en"},
      {"detection over all", {"en", "es"}, kDetectionAll, false, "creo que es la mejor", 0, "en"},
      {"a ko / en pair", {"ko", "en"}, kDetectionCandidates, false, "creo que es la mejor", 0, "en"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LanguageWatch watch;
    watch.pair = c.pair;
    watch.mode = c.mode;
    // Starts out unsure so the test can see that a decision clears the flag and every undecided
    // path leaves it set.
    HeardLanguage heard{.language = "en", .unsure = true, .confident = c.confident};
    EXPECT_EQ(heard_language_check(watch, heard, c.text), c.decided);
    EXPECT_EQ(heard.language, c.language);
    EXPECT_EQ(heard.unsure, c.decided == 0);
    if (c.decided == 1) {
      EXPECT_EQ(watch.text_checked, c.language);
      // Compared with language_role because the role differs by row: "es" is B in the first pair,
      // and "en" is B in the third.
      EXPECT_EQ(heard.role, language_role(watch, c.language));
    }
  }
}

// Without a vote the current language is the pair's source, "en". The first line stores "es" in
// `text_checked`, and the calls after it depend on that.
TEST(HeardLanguageCheck, AnUndecidedLineInTheCurrentLanguageTakesTheLastDecision) {
  LanguageWatch watch;
  watch.pair = {.source = "en", .target = "es"};
  watch.mode = kDetectionCandidates;
  HeardLanguage first{.language = "en", .unsure = true};
  ASSERT_EQ(heard_language_check(watch, first, "creo que es la mejor"), 1);
  // Seeded with A's role so that a role left unchanged after the language moves to "es" would
  // show.
  HeardLanguage short_line{.language = "en", .unsure = true, .role = kRoleA};
  EXPECT_EQ(heard_language_check(watch, short_line, "sí"), 0);
  EXPECT_EQ(short_line.language, "es");
  EXPECT_EQ(short_line.role, kRoleOwnOrExtra);
  // The borrowed language is still a guess, as the text was too short to decide.
  EXPECT_TRUE(short_line.unsure);
  HeardLanguage other{.language = "ko", .unsure = true};
  EXPECT_EQ(heard_language_check(watch, other, "sí"), 0);
  EXPECT_EQ(other.language, "ko") << "not the current language";

  // "sí" decides nothing, so the remembered "es" is returned; the English sentence below decides
  // for itself and ignores the memory.
  EXPECT_EQ(line_language_check(watch, "en", "sí"), "es");
  EXPECT_EQ(line_language_check(watch, "en", "it is the one that we have"), "en");
  // Spanish text does not help here: "ko" is not the current language, so the line keeps it.
  EXPECT_EQ(line_language_check(watch, "ko", "creo que es la mejor"), "ko");
  EXPECT_EQ(watch.text_checked, "es") << "line_language_check changes nothing";
  watch.mode = kDetectionAll;
  EXPECT_EQ(line_language_check(watch, "en", "creo que es la mejor"), "en");
}

}  // namespace
}  // namespace tavro::engine
