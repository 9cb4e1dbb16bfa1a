// Properties that hold for every text, checked on generated English lines, and the guard's behaviour on
// long, hostile and concurrent input.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text.h"
#include "base/thread.h"
#include "numguard/check.h"
#include "numguard/internal/test_support.h"
#include "numguard/lang/en_source.h"
#include "numguard/lang/en_target.h"
#include "numguard/shown.h"

namespace tavro::numguard {
namespace {

// Pieces that the readers treat as numbers, codes, times or money.
const std::vector<std::string> kPhrases = {
    "3",
    "1,500",
    "2.5 hours",
    "five minutes",
    "v2.1",
    "version 3",
    "twenty-five",
    "nineteen eighty-four",
    "an hour and a half",
    "3 pm",
    "15:30",
    "$20",
    "5 euros",
    "10%",
    "2 million",
    "3rd",
    "one hundred and five",
    "at 7 in the morning",
    "1.2.3",
    "half a century",
    "12 dollars",
    "0:15",
    "£3.50",
    "3 and a half",
    "50 percent",
    "May 5",
    "5k",
    "3.14",
    "오후 3시",
    "下午3点",
    "5만 원",
    "100元",
    "twice",
    "a dozen",
};

// Words that no reader gives a meaning.
const std::vector<std::string> kWords = {"blue", "quickly", "table", "window", "river",
                                         "soft", "green",   "paper", "under",  "bright"};

// `from` must not be empty, since the index is taken modulo its size. The output of std::mt19937
// is fixed by the standard, so a given seed makes the same picks with every library; a standard
// distribution would not promise that.
std::string pick(std::mt19937& rng, const std::vector<std::string>& from) { return from[rng() % from.size()]; }

// A line of phrases, each after one unrelated word taken in order from `words`.
std::string line(const std::vector<std::string>& phrases, const std::vector<std::string>& words) {
  // `words` needs at least as many entries as `phrases`; the callers pass at most five phrases and
  // ten words.
  std::string out;
  for (std::size_t i = 0; i < phrases.size(); ++i) {
    if (i > 0) out += "; ";
    // The word and the semicolon keep neighbours apart, as in "blue 3; quickly 1,500", so two
    // phrases can't be read as one number.
    out += words[i] + " " + phrases[i];
  }
  return out;
}

TEST(NumberGuardProperties, AnIdenticalTranslationReportsNothing) {
  // A fixed seed, so that a failing text comes up again on the next run.
  std::mt19937 rng(12);
  for (int round = 0; round < 1500; ++round) {
    std::string text;
    const int pieces = 1 + static_cast<int>(rng() % 6);
    for (int k = 0; k < pieces; ++k) {
      // Here phrases may touch: "3" and "2 million" can become "3 2 million". Whatever the source
      // reader makes of such a run, the target reader has to match it.
      if (k > 0) text += rng() % 2 ? " " : ", ";
      // About two pieces in three are phrases, the others plain words.
      text += rng() % 3 ? pick(rng, kPhrases) : pick(rng, kWords);
    }
    EXPECT_EQ(numbers_check(text, text, kEnglishSourceReader, kEnglishTargetReader), NumberReport{}) << text;
  }
}

TEST(NumberGuardProperties, ReportsDoNotDependOnTheOrderOfUnrelatedWords) {
  std::mt19937 rng(34);
  for (int round = 0; round < 400; ++round) {
    std::vector<std::string> source_phrases;
    std::vector<std::string> translation_phrases;
    // Of the source phrases about a third are lost, half are kept, and a sixth are replaced by a
    // random pick, which may happen to be the same phrase.
    for (int k = 0; k < 5; ++k) {
      source_phrases.push_back(pick(rng, kPhrases));
      // Some phrases are lost, some replaced: the report is rarely empty.
      if (rng() % 3) translation_phrases.push_back(rng() % 4 ? source_phrases.back() : pick(rng, kPhrases));
    }
    // All five can be lost, about once in 243 rounds; the translation then gets one random phrase.
    if (translation_phrases.empty()) translation_phrases.push_back(pick(rng, kPhrases));
    std::vector<std::string> words = kWords;
    // The baseline uses the words in their listed order on both sides.
    const NumberReport first = numbers_check(line(source_phrases, words), line(translation_phrases, words),
                                             kEnglishSourceReader, kEnglishTargetReader);
    for (int shuffle = 0; shuffle < 3; ++shuffle) {
      std::shuffle(words.begin(), words.end(), rng);
      // Shuffled apart from the source's words, so a phrase has different neighbours in the two
      // lines. The phrases themselves keep their order.
      std::vector<std::string> other = kWords;
      std::shuffle(other.begin(), other.end(), rng);
      const std::string source = line(source_phrases, words);
      const std::string translation = line(translation_phrases, other);
      EXPECT_EQ(numbers_check(source, translation, kEnglishSourceReader, kEnglishTargetReader), first)
          << source << " / " << translation;
    }
  }
}

TEST(NumberGuardLongLines, ManyNumbersAreAllChecked) {
  std::string source;
  std::string shifted;
  // The source holds 0 to 2999 and the shifted text 1 to 3000. The extra 3000 is not reported.
  for (int i = 0; i < 3000; ++i) {
    source += std::to_string(i) + " apples, ";
    shifted += std::to_string(i + 1) + " apples, ";
  }
  EXPECT_EQ(numbers_check(source, source, kEnglishSourceReader, kEnglishTargetReader), NumberReport{});
  // Only the 0 has no partner one place along.
  EXPECT_EQ(numbers_check(source, shifted, kEnglishSourceReader, kEnglishTargetReader),
            (NumberReport{{"0", FindingKind::MissingNumber}}));
  const NumberReport lost = numbers_check(source, "", kEnglishSourceReader, kEnglishTargetReader);
  // An assertion that stops the test, because back() on an empty report would be undefined.
  ASSERT_EQ(lost.size(), 3000u);
  // The last finding is the last number, so the report follows the source to its end.
  EXPECT_EQ(lost.back().text, "2999");
  EXPECT_EQ(numbers_shown(source, source, kEnglishSourceReader, kEnglishTargetReader).size(), 3000u);
}

TEST(NumberGuardLongLines, ManyCodesAreAllChecked) {
  std::string source;
  std::string translation;
  NumberReport expected;
  for (int i = 0; i < 2000; ++i) {
    // For i = 1 the source has "v1.5" and the translation "1.55", where the code is only a prefix
    // and must count as missing. For i = 2, "2.5" matches "v2.5" without its v.
    source += "v" + std::to_string(i) + ".5 ";
    // Every other code is kept; the rest only appear inside longer numbers.
    translation += std::to_string(i) + (i % 2 ? ".55 " : ".5 ");
    if (i % 2) expected.push_back({"v" + std::to_string(i) + ".5", FindingKind::MissingCode});
  }
  EXPECT_EQ(numbers_check(source, translation, kEnglishSourceReader, kEnglishTargetReader), expected);
}

TEST(NumberGuardLongLines, ALongCodeInsideALongerNumberIsMissing) {
  // Far beyond the range of a double, so these codes can only be matched as text.
  const std::string digits(5000, '9');
  EXPECT_EQ(numbers_check("v" + digits, digits + "9", kEnglishSourceReader, kEnglishTargetReader),
            (NumberReport{{"v" + digits, FindingKind::MissingCode}}));
  // Parentheses bound the digits, so this time the code stands on its own and is found.
  EXPECT_EQ(numbers_check("v" + digits, "(" + digits + ")", kEnglishSourceReader, kEnglishTargetReader),
            NumberReport{});
}

TEST(NumberGuardLongLines, ManyMentionsAreReportedOnce) {
  std::string translation;
  // 4,000 mentions with two distinct texts, hence two findings, the time before the money.
  for (int i = 0; i < 2000; ++i) translation += "at 3 pm and $4 or ";
  EXPECT_EQ(numbers_check("", translation, kEnglishSourceReader, kEnglishTargetReader),
            (NumberReport{{"3 pm", FindingKind::AddedTimeOfDay}, {"$4", FindingKind::AddedCurrency}}));
}

TEST(NumberGuardLongLines, AnOverflowingDigitRunIsNoNumber) {
  const std::string huge(10000, '7');
  // Neither side reads a number, so nothing can match falsely and nothing is reported lost.
  EXPECT_EQ(numbers_check(huge, huge + "8", kEnglishSourceReader, kEnglishTargetReader), NumberReport{});
  // The lone 7 must not be matched by the run of sevens in the translation.
  EXPECT_EQ(numbers_check("7 " + huge, huge, kEnglishSourceReader, kEnglishTargetReader),
            (NumberReport{{"7", FindingKind::MissingNumber}}));
  // A currency sign or "pm" beside the run doesn't turn it into a number either.
  EXPECT_TRUE(english_numbers("$" + huge + " at " + huge + " pm").empty());
}

TEST(NumberGuardHostileInput, InvalidUtf8GivesValidFindings) {
  // The literal is split because a hex escape takes every hex digit that follows: "\xff3" would be
  // one escape, not a byte and a 3. The final \xc3 is a lead byte with nothing after it.
  const std::string source =
      "It takes \xff"
      "3 hours\xc3";
  const NumberReport report =
      numbers_check(source, "\xfe\xfe at \x80 4 pm", kEnglishSourceReader, kEnglishTargetReader);
  // Stops the test before the indexing below if the size is wrong.
  ASSERT_EQ(report.size(), 2u);
  EXPECT_EQ(report[0], (NumberFinding{"3", FindingKind::MissingNumber}));
  EXPECT_EQ(report[1], (NumberFinding{"4 pm", FindingKind::AddedTimeOfDay}));
  // A four-byte sequence cut after two bytes, then an encoded surrogate, which UTF-8 forbids,
  // right before the sign.
  for (const NumberFinding& f : numbers_check("\xf0\x9f"
                                              "5 \xed\xa0\x80$",
                                              "\xff", kEnglishSourceReader, kEnglishTargetReader)) {
    EXPECT_TRUE(base::is_valid_utf8(f.text));
  }
}

TEST(NumberGuardConcurrency, ThreadsShareTheReaders) {
  const std::string source = "Version 2.1 ships in 3 hours at 15:30 for $20, about 1,500 users.";
  const std::string translation = "버전 2.1은 3시간 뒤 오후 3시 30분에 20유로로 1500명에게.";
  // Computed on this thread first, as the result that the others must repeat.
  const NumberReport expected = numbers_check(source, translation, kEnglishSourceReader, kEnglishTargetReader);
  std::vector<base::Thread> threads;
  std::vector<int> mismatches(8, 0);
  for (int t = 0; t < 8; ++t) {
    // `t` is copied because the loop changes it; each thread writes only to its own slot of
    // `mismatches`, which is read after the joins.
    auto thread = base::spawn_thread({.name = "numguard-test"}, [&, t] {
      for (int i = 0; i < 200; ++i) {
        if (numbers_check(source, translation, kEnglishSourceReader, kEnglishTargetReader) != expected) ++mismatches[t];
      }
    });
    ASSERT_TRUE(thread.has_value());
    threads.push_back(std::move(*thread));
  }
  for (base::Thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(8, 0));
}

}  // namespace
}  // namespace tavro::numguard
