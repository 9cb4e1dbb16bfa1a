// Every language pair of the program checks a line with its two readers: a faithful translation reports
// nothing, a wrong one what it lost or added.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/thread.h"
#include "numguard/internal/test_support.h"
#include "numguard/numguard.h"

namespace tavro::numguard {
namespace {

using enum FindingKind;

// The readers are held by reference, so a row must name objects that outlive it, such as the
// constexpr instances of the language headers.
struct PairCase {
  const char* pair;
  const SourceNumberReader& source_reader;
  const TargetNumberReader& target_reader;
  const char* source;
  const char* matched;
  const char* mismatched;
  // Exact and in report order: in the ko-ja row the code 2.1 comes before the number 3, although
  // the 3 stands first in the source.
  NumberReport findings;  // of the mismatched translation
};

// Each mismatched line changes a number or a currency and leaves the rest faithful, so a further
// finding would be a false alarm. In ko-zh, 삼만 오천 is 35,000 and 三万 is 30,000, while 원 and 韩元
// agree. In es-ko, "3,5 millones" and 350만 are both 3,500,000, but 300만 is 3,000,000. A finding
// quotes the source as written: the en-zh row reports "20", not the added 20欧元, and the ko-en row
// reports 두 alone for two and a half hours.
std::vector<PairCase> pair_cases() {
  return {
      {"en-ko",
       kEnglishSourceReader,
       kKoreanTargetReader,
       "The meeting starts at 3 and lasts 2 hours for 1,500 people.",
       "회의는 3시에 시작해 2시간 동안 1,500명이 참석합니다.",
       "회의는 4시에 시작해 2시간 동안 1,500명이 참석합니다.",
       {{"3", MissingNumber}}},
      {"ko-en",
       kKoreanSourceReader,
       kEnglishTargetReader,
       "회의는 3시에 시작하고 두 시간 반 동안 1,500명이 참석합니다.",
       "The meeting starts at 3 and lasts two and a half hours for 1,500 people.",
       "The meeting starts at 3 and lasts two hours for 1,500 people.",
       {{"두", MissingNumber}}},
      {"ko-ja",
       kKoreanSourceReader,
       kJapaneseTargetReader,
       "사과 3개와 버전 2.1",
       "りんご3個とバージョン2.1",
       "りんご4個とバージョン2.2",
       {{"2.1", MissingCode}, {"3", MissingNumber}}},
      {"ko-zh",
       kKoreanSourceReader,
       kChineseTargetReader,
       "삼만 오천 원입니다",
       "是三万五千韩元",
       "是三万韩元",
       {{"삼만 오천", MissingNumber}}},
      {"ko-es",
       kKoreanSourceReader,
       kSpanishTargetReader,
       "열두 명이 왔다",
       "Vinieron doce personas",
       "Vinieron once personas",
       {{"열두", MissingNumber}}},
      {"en-ja",
       kEnglishSourceReader,
       kJapaneseTargetReader,
       "Version 2.1 ships in 3 days.",
       "バージョン2.1は3日後に出ます。",
       "バージョン2.0は3日後に出ます。",
       {{"2.1", MissingCode}}},
      {"en-zh",
       kEnglishSourceReader,
       kChineseTargetReader,
       "It costs 20 dollars.",
       "售价20美元。",
       "售价20欧元。",
       {{"20", AddedCurrency}}},
      {"en-es",
       kEnglishSourceReader,
       kSpanishTargetReader,
       "About 1,500 people came.",
       "Vinieron unas 1.500 personas.",
       "Vinieron unas 150 personas.",
       {{"1,500", MissingNumber}}},
      {"ja-en",
       kJapaneseSourceReader,
       kEnglishTargetReader,
       "三人で会議をしました。",
       "Three people met.",
       "Four people met.",
       {{"三", MissingNumber}}},
      {"zh-en",
       kChineseSourceReader,
       kEnglishTargetReader,
       "下午3点开会",
       "The meeting is at 3 p.m.",
       "The meeting is at 4 p.m.",
       {{"3", MissingNumber}}},
      {"es-en",
       kSpanishSourceReader,
       kEnglishTargetReader,
       "Cuesta dos mil quinientos euros.",
       "It costs 2,500 euros.",
       "It costs 2,000 euros.",
       {{"dos mil quinientos", MissingNumber}}},
      {"ja-ko",
       kJapaneseSourceReader,
       kKoreanTargetReader,
       "ふたつください",
       "두 개 주세요",
       "세 개 주세요",
       {{"ふたつ", MissingNumber}}},
      {"zh-ko",
       kChineseSourceReader,
       kKoreanTargetReader,
       "我们俩去",
       "우리 둘이 간다",
       "우리 셋이 간다",
       {{"俩", MissingNumber}}},
      {"es-ko",
       kSpanishSourceReader,
       kKoreanTargetReader,
       "Llegan 3,5 millones de turistas.",
       "350만 명의 관광객이 온다",
       "300만 명의 관광객이 온다",
       {{"3,5 millones", MissingNumber}}},
  };
}

TEST(LanguagePairs, EveryPairChecksWithItsReaders) {
  const std::vector<PairCase> cases = pair_cases();
  // A row dropped by accident would otherwise go unnoticed. Change the count together with the
  // table.
  ASSERT_EQ(cases.size(), 14u);
  for (const PairCase& c : cases) {
    // Without this, a reader that finds nothing would pass the matched check below for the wrong
    // reason.
    EXPECT_FALSE(c.source_reader.read_numbers(c.source).numbers.empty() &&
                 c.source_reader.read_numbers(c.source).codes.empty())
        << c.pair;
    EXPECT_EQ(numbers_check(c.source, c.matched, c.source_reader, c.target_reader), NumberReport{}) << c.pair;
    // The same source and readers as above, so the difference in the report comes from the changed
    // translation alone.
    EXPECT_EQ(numbers_check(c.source, c.mismatched, c.source_reader, c.target_reader), c.findings) << c.pair;
  }
}

// Correct translations of decimals with units, clock times, spelled-out dates and scale words report
// nothing; the same lines with a number changed still report it.
TEST(LanguagePairs, TimesDecimalsAndScaleWords) {
  // Several rows pin down clock times. Minutes of zero may be dropped, so "08:00" matches "8時",
  // but "8:30" leaves the source's "00" unmatched and reports it. The Korean 2시 반 counts as 2:30,
  // and spelled-out Spanish times such as "dieciséis cincuenta" match 16:50.
  struct Case {
    const SourceNumberReader& source_reader;
    const TargetNumberReader& target_reader;
    const char* source;
    const char* translation;
    // Empty for a faithful translation.
    NumberReport findings;
  };
  // The scale rows work across different groupings: 三点五亿 is 3.5 times 100,000,000, which is 350
  // million, and 十万零十 is 100,000 plus 10, so "100,000 people" loses it. "1.234,567" and
  // "1,234.567" are the same value with the separators swapped. The row with the 28th and the 18th
  // matters because 십팔 is also the tail of 이십팔: both numbers must be read in full.
  const std::vector<Case> cases = {
      {kEnglishSourceReader, kSpanishTargetReader, "The road is 18.5 km long.", "La carretera mide 18,5 km.", {}},
      {kEnglishSourceReader,
       kSpanishTargetReader,
       "The road is 18.5 km long.",
       "La carretera mide 19,5 km.",
       {{"18.5", MissingNumber}}},
      {kEnglishSourceReader, kSpanishTargetReader, "It costs $4.69.", "Cuesta 4,69 $.", {}},
      {kEnglishSourceReader, kChineseTargetReader, "It costs 10.5 yuan.", "售价十点五元。", {}},
      {kEnglishSourceReader, kSpanishTargetReader, "It is one point five million.", "Es 1,5 millones.", {}},
      {kEnglishSourceReader,
       kEnglishTargetReader,
       "It is 1,205.5 million.",
       "It is one thousand two hundred five point five million.",
       {}},
      {kEnglishSourceReader, kSpanishTargetReader, "the twenty-first century", "el siglo 21", {}},
      {kEnglishSourceReader,
       kSpanishTargetReader,
       "the twenty-first century",
       "el siglo 22",
       {{"twenty", MissingNumber}}},
      {kEnglishSourceReader, kSpanishTargetReader, "the twenty-second floor", "la planta 22", {}},
      {kEnglishSourceReader, kJapaneseTargetReader, "The meeting is at 08:00.", "会議は8時です。", {}},
      {kEnglishSourceReader, kKoreanTargetReader, "The meeting is at 08:00.", "회의는 8시입니다.", {}},
      {kEnglishSourceReader, kSpanishTargetReader, "The meeting is at 08:00.", "La reunión es a las 8.", {}},
      {kEnglishSourceReader,
       kSpanishTargetReader,
       "The meeting is at 08:00.",
       "La reunión es a las 8:30.",
       {{"00", MissingNumber}}},
      {kSpanishSourceReader, kEnglishTargetReader, "Nos vemos a las 2:00.", "See you at 2.", {}},
      {kKoreanSourceReader, kEnglishTargetReader, "2:00에 만나요.", "See you at 2 o'clock.", {}},
      {kSpanishSourceReader, kEnglishTargetReader, "Llega a las dieciséis cincuenta.", "It arrives at 16:50.", {}},
      {kSpanishSourceReader, kEnglishTargetReader, "Llega a las catorce y cinco.", "It arrives at 14:05.", {}},
      {kSpanishSourceReader, kEnglishTargetReader, "Llega a las 13.30 h.", "It arrives at 13:30.", {}},
      {kSpanishSourceReader, kEnglishTargetReader, "Son 1.234,567 euros.", "It is 1,234.567 euros.", {}},
      {kSpanishSourceReader, kEnglishTargetReader, "Son 2 millardos.", "It is 2 billion.", {}},
      {kEnglishSourceReader, kSpanishTargetReader, "It is 2 billion.", "Son 2 millardos.", {}},
      {kEnglishSourceReader, kKoreanTargetReader, "It is 10,000 won.", "만 원입니다.", {}},
      {kEnglishSourceReader, kKoreanTargetReader, "1,000 people came.", "천 명이 왔다.", {}},
      {kEnglishSourceReader, kKoreanTargetReader, "See you at 2:30.", "2시 반에 봐요.", {}},
      {kEnglishSourceReader, kKoreanTargetReader, "On the 28th and the 18th.", "이십팔일과 십팔일에.", {}},
      {kEnglishSourceReader, kKoreanTargetReader, "On the 28th.", "이십칠일에.", {{"28th", MissingNumber}}},
      {kKoreanSourceReader, kEnglishTargetReader, "이십팔일과 십팔일에.", "On the 28th and the 18th.", {}},
      {kKoreanSourceReader,
       kEnglishTargetReader,
       "이십팔일에 봐요.",
       "See you on the 27th.",
       {{"이십팔", MissingNumber}}},
      {kChineseSourceReader, kEnglishTargetReader, "投资三点五亿元。", "An investment of 350 million yuan.", {}},
      {kEnglishSourceReader, kChineseTargetReader, "An investment of 350 million yuan.", "投资三点五亿元。", {}},
      {kChineseSourceReader, kEnglishTargetReader, "增长百分之三点五", "It grew 3.5%.", {}},
      {kChineseSourceReader, kEnglishTargetReader, "十万零十人", "100,010 people", {}},
      {kChineseSourceReader, kEnglishTargetReader, "十万零十人", "100,000 people", {{"十万零十", MissingNumber}}},
  };
  for (const Case& c : cases) {
    // The message gives both texts because the rows carry no name.
    EXPECT_EQ(numbers_check(c.source, c.translation, c.source_reader, c.target_reader), c.findings)
        << c.source << " / " << c.translation;
  }
}

// The readers' tables are built on first use: threads that start with them at once must agree.
TEST(LanguagePairs, ThreadsShareEveryReader) {
  // Built before the threads start and only read by them, so it needs no lock.
  const std::vector<PairCase> cases = pair_cases();
  // One slot per thread: writing to different elements of a vector is no data race as long as the
  // vector isn't resized, so it gets its full size here.
  std::vector<int> mismatches(8, 0);
  std::vector<base::Thread> threads;
  for (int t = 0; t < 8; ++t) {
    // `t` is captured by value because the loop goes on changing it while the thread runs; the
    // rest is shared by reference and has to outlive the join below.
    auto thread = base::spawn_thread({.name = "numguard-test"}, [&, t] {
      for (int round = 0; round < 20; ++round) {
        for (const PairCase& c : cases) {
          // Uses the mismatched lines, whose reports are not empty, so a wrong or half-read table
          // would show. The threads only count; the assertion is left to the main thread.
          if (numbers_check(c.source, c.mismatched, c.source_reader, c.target_reader) != c.findings) ++mismatches[t];
        }
      }
    });
    ASSERT_TRUE(thread.has_value());
    threads.push_back(std::move(*thread));
  }
  // Joining first makes the threads' counts visible to the comparison that follows.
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
  // Each line mixes a version with digits and number words, so reading the same text as source and
  // as target exercises both forms.
  const std::vector<Case> cases = {
      {kKoreanSourceReader, kKoreanTargetReader, "버전 2.1에서 3시간 반 동안 삼만 오천 원, 두 명, 이틀"},
      {kSpanishSourceReader, kSpanishTargetReader, "versión 2.0, 1.500 euros, dos mil quinientos, un millón"},
      {kChineseSourceReader, kChineseTargetReader, "版本 2.0，下午3点，三个苹果，百分之五十，我们俩"},
      {kJapaneseSourceReader, kJapaneseTargetReader, "バージョン2.1、15時、三人、ふたつ"},
  };
  for (const Case& c : cases) {
    const NumberReading reading = c.source_reader.read_numbers(c.text);
    // Keeps the two checks below from passing on an empty reading. The Spanish line holds four
    // items: 2.0, 1.500, dos mil quinientos and un millón.
    EXPECT_GE(reading.numbers.size() + reading.codes.size(), 4u) << c.text;
    EXPECT_EQ(numbers_check(c.text, c.text, c.source_reader, c.target_reader), NumberReport{}) << c.text;
    // Against an empty translation each number and code read must be reported once, so the report
    // is as long as the reading.
    EXPECT_EQ(numbers_check(c.text, "", c.source_reader, c.target_reader).size(),
              reading.numbers.size() + reading.codes.size())
        << c.text;
  }
}

}  // namespace
}  // namespace tavro::numguard
