/*
 * Checks the pure rules for correcting a heard language, with no threads, model or events. A
 * sample line with nearly every field filled goes through heard_language_line with and without a
 * pack, and a shared helper verifies what must survive and what must be dropped. The last two
 * tests cover the pack lookup and the wording of its refusal.
 */
#include "engine/rework/heard_language.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::engine {
namespace {

using ::testing::IsEmpty;

// shown: a line translated from English into Spanish, with everything a correction keeps or drops.
Event::Line shown() {
  // Fields a correction keeps have telling values, so losing one shows up. Those it drops, such as
  // the error, the term mention and the negation mark, are set as well, so a leftover would show
  // too.
  return Event::Line{.id = 7,
                     .source = "The meeting is at 3.",
                     .target = "La reunión es a las 3.",
                     .lang = "en-es",
                     .pair = {"en", "es"},
                     .numbers = {numguard::NumberFinding{}},
                     .checked = true,
                     .untranslated = false,
                     .negation_flipped = true,
                     .latency = 0.9F,
                     .error = "a stale error",
                     .speaker = 2,
                     .overlapping = true,
                     .nuance = "an idiom",
                     .unsure = {"meeting"},
                     .glossary = {TermMention{"Anika", "アニカ"}},
                     .jargon = {translate::JargonHit{.term = "ROI"}},
                     .aside = true};
}

// expect_kept: what a correction never changes.
void expect_kept(const Event::Line& corrected, const Event::Line& line) {
  // Compares against the line before correction. Target, pair, lang and numbers are left to each
  // test because they depend on the path taken.
  EXPECT_EQ(corrected.id, line.id);
  EXPECT_EQ(corrected.source, line.source);
  EXPECT_EQ(corrected.unsure, line.unsure);
  EXPECT_EQ(corrected.jargon, line.jargon);
  EXPECT_EQ(corrected.nuance, line.nuance);
  EXPECT_EQ(corrected.speaker, line.speaker);
  EXPECT_EQ(corrected.latency, line.latency);
  EXPECT_EQ(corrected.overlapping, line.overlapping);
  EXPECT_EQ(corrected.aside, line.aside);
  EXPECT_EQ(corrected.via, LineVia::Retranslated);
  // The sample line starts with a term mention and an error, so these two checks prove they were
  // cleared.
  EXPECT_THAT(corrected.glossary, IsEmpty());
  EXPECT_FALSE(corrected.error);
}

TEST(HeardLanguageLine, NamingTheTargetLanguageShowsTheLineAsHeard) {
  // The null pack stands for naming the target language, and the default answer is ignored.
  const auto corrected = heard_language_line(shown(), nullptr, CorrectionAnswer());
  ASSERT_TRUE(corrected);
  expect_kept(*corrected, shown());
  EXPECT_EQ(corrected->target, "The meeting is at 3.");
  // The pair goes from en and es to es and es: the target code now stands on both sides.
  EXPECT_EQ(corrected->pair, (Lang{"es", "es"}));
  EXPECT_THAT(corrected->numbers, IsEmpty());
  // The sample line has this mark set, so false shows that the stale value was reset.
  EXPECT_FALSE(corrected->negation_flipped);
  EXPECT_FALSE(corrected->untranslated);
}

TEST(HeardLanguageLine, ASameLanguageLineIsAlreadyAsHeard) {
  Event::Line line = shown();
  // Only the codes change here. Source and target texts still differ, which shows that this path
  // decides Same by the codes and not by the text.
  line.pair = {"es", "es"};
  const auto corrected = heard_language_line(line, nullptr, CorrectionAnswer());
  ASSERT_FALSE(corrected);
  EXPECT_EQ(corrected.error().reason, NotRetranslatedReason::Same);
}

TEST(HeardLanguageLine, ATranslationFromTheNamedLanguage) {
  const translate::LanguagePack ko_es = *translate::pack_by_code("ko-es");
  struct Case {
    const char* what;
    CorrectionAnswer answer;
    // Empty when the case should give a corrected line.
    std::optional<RetranslateRefusal> refusal;
  };
  // The blank case mixes ordinary spaces with U+3000, the ideographic space, so trimming has to
  // know Unicode white space. The last case has spaces around a real sentence, which must go
  // before the text is shown.
  const std::vector<Case> cases = {
      {"a failure passes on", std::unexpected(std::string("translation server: gone")),
       failed_refusal("translation server: gone")},
      {"blank once trimmed", translate::CheckedTranslation{.text = " \u3000 "},
       failed_refusal("the translation was empty")},
      {"a new translation", translate::CheckedTranslation{.text = "  La reunión es a las tres.  "}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto corrected = heard_language_line(shown(), &ko_es, c.answer);
    if (c.refusal) {
      ASSERT_FALSE(corrected);
      EXPECT_EQ(corrected.error(), *c.refusal);
      // A refused case has no line, so the checks below would read a value that is not there.
      continue;
    }
    ASSERT_TRUE(corrected);
    expect_kept(*corrected, shown());
    EXPECT_EQ(corrected->target, "La reunión es a las tres.");
    // The line was en to es; the codes now come from the pack, not from the old line.
    EXPECT_EQ(corrected->pair, (Lang{"ko", "es"}));
    EXPECT_EQ(corrected->lang, "ko-es");
  }
}

// The first answer differs from the shown text only by white space at the ends and gives Same. The
// second keeps the pair but has a new text, so it gives a line.
TEST(HeardLanguageLine, TheSameTranslationInTheSamePairIsSame) {
  const translate::LanguagePack en_es = *translate::pack_by_code("en-es");
  const auto same =
      heard_language_line(shown(), &en_es, translate::CheckedTranslation{.text = " La reunión es a las 3.\n"});
  ASSERT_FALSE(same);
  EXPECT_EQ(same.error().reason, NotRetranslatedReason::Same);
  const auto other = heard_language_line(shown(), &en_es, translate::CheckedTranslation{.text = "La reunión es hoy."});
  ASSERT_TRUE(other);
  EXPECT_EQ(other->pair, (Lang{"en", "es"}));
}

TEST(HeardLanguageLine, TheNewTextsNumbersNegationAndUntranslatedMark) {
  const translate::LanguagePack en_ko = *translate::pack_by_code("en-ko");
  Event::Line line = shown();
  line.source = "We are not shipping on Friday.";
  // The line was filed as Japanese into Korean, and the correction uses the English pack with the
  // same target.
  line.pair = {"ja", "ko"};
  const numguard::NumberReport numbers = {numguard::NumberFinding{}};
  // The English source says "not" but the Korean text has no negation, so the new text must be
  // marked as flipped.
  const auto lost = heard_language_line(
      line, &en_ko, translate::CheckedTranslation{.text = "금요일에 출시해요.", .numbers = numbers});
  ASSERT_TRUE(lost);
  EXPECT_TRUE(lost->negation_flipped);
  // The findings are those of the answer, passed on without being worked out again.
  EXPECT_EQ(lost->numbers, numbers);
  EXPECT_FALSE(lost->untranslated);
  // The answer repeats the source and says so through source_kept, which sets the untranslated
  // mark and skips the negation check.
  const auto kept = heard_language_line(
      line, &en_ko, translate::CheckedTranslation{.text = "We are not shipping on Friday.", .source_kept = true});
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->untranslated);
  EXPECT_FALSE(kept->negation_flipped) << "an untranslated line has no negation check";
}

TEST(CorrectionPack, FromTheNamedLanguageIntoTheLinesTarget) {
  Event::Line line = shown();
  // The line's target is es, so "ko" selects ko-es; the line's own source, en, plays no part.
  EXPECT_EQ(correction_pack("ko", line)->id, "ko-es");
  EXPECT_FALSE(correction_pack("ja", line)) << "no ja-es pack";
  // The lookup is case-sensitive.
  EXPECT_FALSE(correction_pack("KO", line));
}

TEST(MissingPackText, TheNamedCodeIsCutTo16BytesAtACharacterBoundary) {
  EXPECT_EQ(missing_pack_text("ja", "es"), "no language pack from ja into es");
  // The cut falls after p, the 16th letter; the target code is left whole.
  EXPECT_EQ(missing_pack_text("abcdefghijklmnopqrstuvwxyz", "es"), "no language pack from abcdefghijklmnop into es");
  // Each of these characters takes 3 bytes in UTF-8. Five take 15 and a sixth would end at 18,
  // past the limit of 16, so the cut falls back to 15 rather than splitting a character.
  EXPECT_EQ(missing_pack_text("가나다라마바", "es"), "no language pack from 가나다라마 into es");  // 15 of 18 bytes
}

}  // namespace
}  // namespace tavro::engine
