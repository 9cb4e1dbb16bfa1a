// Every language pair of the program checks a line with its two readers: a faithful translation reports
// nothing, a wrong one what it lost or added.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/thread.h"
#include "numguard/internal/test_support.h"
#include "numguard/numguard.h"

namespace tavro::numguard {
namespace {

using enum FindingKind;

struct PairCase {
  const char* pair;
  const SourceNumberReader& source_reader;
  const TargetNumberReader& target_reader;
  const char* source;
  const char* matched;
  const char* mismatched;
  NumberReport findings;  // of the mismatched translation
};

std::vector<PairCase> pair_cases() {
  return {
      {"en-ko", kEnglishSourceReader, kKoreanTargetReader, "The meeting starts at 3 and lasts 2 hours for 1,500 people.",
       "회의는 3시에 시작해 2시간 동안 1,500명이 참석합니다.", "회의는 4시에 시작해 2시간 동안 1,500명이 참석합니다.",
       {{"3", MissingNumber}}},
      {"ko-en", kKoreanSourceReader, kEnglishTargetReader, "회의는 3시에 시작하고 두 시간 반 동안 1,500명이 참석합니다.",
       "The meeting starts at 3 and lasts two and a half hours for 1,500 people.",
       "The meeting starts at 3 and lasts two hours for 1,500 people.", {{"두", MissingNumber}}},
      {"ko-ja", kKoreanSourceReader, kJapaneseTargetReader, "사과 3개와 버전 2.1", "りんご3個とバージョン2.1",
       "りんご4個とバージョン2.2", {{"2.1", MissingCode}, {"3", MissingNumber}}},
      {"ko-zh", kKoreanSourceReader, kChineseTargetReader, "삼만 오천 원입니다", "是三万五千韩元", "是三万韩元",
       {{"삼만 오천", MissingNumber}}},
      {"ko-es", kKoreanSourceReader, kSpanishTargetReader, "열두 명이 왔다", "Vinieron doce personas",
       "Vinieron once personas", {{"열두", MissingNumber}}},
      {"en-ja", kEnglishSourceReader, kJapaneseTargetReader, "Version 2.1 ships in 3 days.", "バージョン2.1は3日後に出ます。",
       "バージョン2.0は3日後に出ます。", {{"2.1", MissingCode}}},
      {"en-zh", kEnglishSourceReader, kChineseTargetReader, "It costs 20 dollars.", "售价20美元。", "售价20欧元。",
       {{"20", AddedCurrency}}},
      {"en-es", kEnglishSourceReader, kSpanishTargetReader, "About 1,500 people came.", "Vinieron unas 1.500 personas.",
       "Vinieron unas 150 personas.", {{"1,500", MissingNumber}}},
      {"ja-en", kJapaneseSourceReader, kEnglishTargetReader, "三人で会議をしました。", "Three people met.", "Four people met.",
       {{"三", MissingNumber}}},
      {"zh-en", kChineseSourceReader, kEnglishTargetReader, "下午3点开会", "The meeting is at 3 p.m.",
       "The meeting is at 4 p.m.", {{"3", MissingNumber}}},
      {"es-en", kSpanishSourceReader, kEnglishTargetReader, "Cuesta dos mil quinientos euros.", "It costs 2,500 euros.",
       "It costs 2,000 euros.", {{"dos mil quinientos", MissingNumber}}},
      {"ja-ko", kJapaneseSourceReader, kKoreanTargetReader, "ふたつください", "두 개 주세요", "세 개 주세요",
       {{"ふたつ", MissingNumber}}},
      {"zh-ko", kChineseSourceReader, kKoreanTargetReader, "我们俩去", "우리 둘이 간다", "우리 셋이 간다",
       {{"俩", MissingNumber}}},
      {"es-ko", kSpanishSourceReader, kKoreanTargetReader, "Llegan 3,5 millones de turistas.", "350만 명의 관광객이 온다",
       "300만 명의 관광객이 온다", {{"3,5 millones", MissingNumber}}},
  };
}

TEST(LanguagePairs, EveryPairChecksWithItsReaders) {
  const std::vector<PairCase> cases = pair_cases();
  ASSERT_EQ(cases.size(), 14u);
  for (const PairCase& c : cases) {
    EXPECT_FALSE(c.source_reader.read_numbers(c.source).numbers.empty() && c.source_reader.read_numbers(c.source).codes.empty())
        << c.pair;
    EXPECT_EQ(numbers_check(c.source, c.matched, c.source_reader, c.target_reader), NumberReport{}) << c.pair;
    EXPECT_EQ(numbers_check(c.source, c.mismatched, c.source_reader, c.target_reader), c.findings) << c.pair;
  }
}

// The readers' tables are built on first use: threads that start with them at once must agree.
TEST(LanguagePairs, ThreadsShareEveryReader) {
  const std::vector<PairCase> cases = pair_cases();
  std::vector<int> mismatches(8, 0);
  std::vector<base::Thread> threads;
  for (int t = 0; t < 8; ++t) {
    auto thread = base::spawn_thread({.name = "numguard-test"}, [&, t] {
      for (int round = 0; round < 20; ++round) {
        for (const PairCase& c : cases) {
          if (numbers_check(c.source, c.mismatched, c.source_reader, c.target_reader) != c.findings) ++mismatches[t];
        }
      }
    });
    ASSERT_TRUE(thread.has_value());
    threads.push_back(std::move(*thread));
  }
  for (base::Thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(8, 0));
}

// The same-language comparison of a rewrite uses one language's two readers.
TEST(LanguagePairs, SameLanguageRewrites) {
  struct Case {
    const SourceNumberReader& source_reader;
    const TargetNumberReader& target_reader;
    const char* text;
  };
  const std::vector<Case> cases = {
      {kKoreanSourceReader, kKoreanTargetReader, "버전 2.1에서 3시간 반 동안 삼만 오천 원, 두 명, 이틀"},
      {kSpanishSourceReader, kSpanishTargetReader, "versión 2.0, 1.500 euros, dos mil quinientos, un millón"},
      {kChineseSourceReader, kChineseTargetReader, "版本 2.0，下午3点，三个苹果，百分之五十，我们俩"},
      {kJapaneseSourceReader, kJapaneseTargetReader, "バージョン2.1、15時、三人、ふたつ"},
  };
  for (const Case& c : cases) {
    const NumberReading reading = c.source_reader.read_numbers(c.text);
    EXPECT_GE(reading.numbers.size() + reading.codes.size(), 4u) << c.text;
    EXPECT_EQ(numbers_check(c.text, c.text, c.source_reader, c.target_reader), NumberReport{}) << c.text;
    EXPECT_EQ(numbers_check(c.text, "", c.source_reader, c.target_reader).size(), reading.numbers.size() + reading.codes.size())
        << c.text;
  }
}

}  // namespace
}  // namespace tavro::numguard
