/*
 * Pins down when two finished lines become one and what the joined line then holds. Two tables ask
 * whether a text is left open and whether a pair may join, and each row runs as a test of its own.
 * Plain tests cover the counting of units, the merged fields, the skipping of asides and the
 * choice of a line's language. Lines are stamped relative to one fixed moment, so a case needs to
 * state only seconds and what it changes.
 */
#include "engine/translation/line_join.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "asr/recognizer.h"

namespace tavro::engine {
namespace {

using ::testing::ElementsAre;

struct ContinuesCase {
  std::string text;
  std::string language;
  bool continues;
};

// GoogleTest finds this overload by argument-dependent lookup, so a failure shows the language and
// text instead of the raw bytes of the struct.
void PrintTo(const ContinuesCase& c, std::ostream* os) { *os << c.language << " \"" << c.text << "\""; }

class LineContinues : public ::testing::TestWithParam<ContinuesCase> {};

TEST_P(LineContinues, AnswersForTheLine) {
  EXPECT_EQ(line_continues(GetParam().text, GetParam().language), GetParam().continues);
}

// Neighbouring rows stand on either side of a limit: eight English words without an end mark
// continue, nine do not. A Korean connective carries even a line of twelve words past that limit.
// Tests are named by row index because the texts hold characters a test name may not have.
INSTANTIATE_TEST_SUITE_P(
    LineJoin, LineContinues,
    ::testing::Values(ContinuesCase{"we should", "en", true}, ContinuesCase{"we should.", "en", false},
                      ContinuesCase{"  we should  ", "en-US", true},
                      ContinuesCase{"one two three four five six seven eight nine", "en", false},
                      ContinuesCase{"one two three four five six seven eight", "en", true},
                      ContinuesCase{"Yeah.", "en", false},                                 // an aside
                      ContinuesCase{"?! ... --", "en", false},                             // no letter or digit
                      ContinuesCase{"我们明天上午开会讨论这个项目预算，", "zh", true},     // 16 characters: 8 units
                      ContinuesCase{"我们明天上午开会讨论这个项目的预算，", "zh", false},  // 17 characters: 9 units
                      ContinuesCase{"我们明天开会", "zh", false},                          // no open mark
                      ContinuesCase{"明日の会議では...", "ja", true},
                      ContinuesCase{"가 나 다 라 마 바 사 아 자 차 카 그리고", "ko", true},  // 12 words ending in 고
                      ContinuesCase{"가 나 다 라 마 바 사 아 자 차 카 했다", "ko", false},   // 다: no connective
                      ContinuesCase{"회의가 끝나고.", "ko", true},  // the full stop does not hide the connective
                      ContinuesCase{"그리고", "ko", false},         // one word
                      ContinuesCase{"내일 회의에서,", "ko", true}),
    [](const ::testing::TestParamInfo<ContinuesCase>& info) { return "Case" + std::to_string(info.index); });

// A run of blanks separates words once. Characters count half, rounded up: the three in 会議a make
// 1.5 and so 2 units.
TEST(LineJoin, LinesAreCountedInWordsOrInHalvesOfCharacters) {
  EXPECT_EQ(line_units("We are  going\thome", "en"), 4u);
  EXPECT_EQ(line_units("明日、会議。", "ja_JP"), 2u);  // four characters; the marks do not count
  EXPECT_EQ(line_units("会議", "yue"), 1u);
  EXPECT_EQ(line_units("会議a", "zh"), 2u);
  EXPECT_EQ(asr::language_base("zh_Hant"), "zh");
  EXPECT_EQ(asr::language_base("ko-KR"), "ko");
}

FinishedLine at(double seconds, std::string text) {
  // The cast truncates, so half a millisecond is added away from zero to round to the nearest one.
  // The base of 1000 seconds keeps the sum positive for the unsigned fields below, as long as
  // `seconds` stays above -1000: at(-3) gives 997000 ms, and at(10.001) gives 1010 s and 1000000
  // ns.
  const auto millis = static_cast<std::int64_t>(seconds * 1000 + (seconds < 0 ? -0.5 : 0.5)) + 1'000'000;
  const Instant captured{.seconds = static_cast<std::uint64_t>(millis / 1000),
                         .nanos = static_cast<std::uint32_t>(millis % 1000) * 1'000'000};
  return FinishedLine{.text = std::move(text), .captured = captured, .main_pair = false};
}

struct JoinableCase {
  std::string name;
  FinishedLine next;
  bool joinable;
};

void PrintTo(const JoinableCase& c, std::ostream* os) { *os << c.name; }

class CanJoinLines : public ::testing::TestWithParam<JoinableCase> {};

TEST_P(CanJoinLines, AnswersForThePair) {
  FinishedLine earlier = at(0, "so we decided");
  // Rows that set no speaker still join with this one; only a different number keeps the pair
  // apart.
  earlier.speaker = 2;
  EXPECT_EQ(can_join_lines(earlier, GetParam().next, "en"), GetParam().joinable);
}

// words: a text of n words.
std::string words(std::size_t n) {
  // The first word is placed before the loop, so n must be at least 1.
  std::string text = "w";
  for (std::size_t i = 1; i < n; ++i) text += " w";
  return text;
}

FinishedLine with(FinishedLine line, auto change) {
  change(line);
  return line;
}

// The earlier line has three words, so 37 more make exactly 40 units and still join, while 38 make
// 41 and do not. Ten seconds is likewise the last gap that joins. The names become test names and
// must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    LineJoin, CanJoinLines,
    ::testing::Values(
        JoinableCase{"TenSecondsApart", at(10.0, "to ship on Friday."), true},
        JoinableCase{"JustOverTenSeconds", at(10.001, "to ship on Friday."), false},
        JoinableCase{"StampedEarlier", at(-3, "to ship on Friday."), true},
        JoinableCase{"SameSpeaker", with(at(1, "to ship."), [](FinishedLine& l) { l.speaker = 2; }), true},
        JoinableCase{"OtherSpeaker", with(at(1, "to ship."), [](FinishedLine& l) { l.speaker = 3; }), false},
        JoinableCase{"OtherLanguage", with(at(1, "to ship."), [](FinishedLine& l) { l.language = "en"; }), false},
        JoinableCase{"OtherPair", with(at(1, "to ship."), [](FinishedLine& l) { l.pair = "en-ja"; }), false},
        JoinableCase{"OtherSide", with(at(1, "to ship."), [](FinishedLine& l) { l.main_pair = true; }), false},
        JoinableCase{"AnAside", at(1, "yeah"), false}, JoinableCase{"FortyOneUnits", at(1, words(38)), false},
        JoinableCase{"ExactlyFortyUnits", at(1, words(37)), true}),
    [](const ::testing::TestParamInfo<JoinableCase>& info) { return info.param.name; });

// The joined line begins as the earlier one and ends as the later: number and `from` come from the
// first, `captured`, `sent` and `to` from the second. A doubtful word found in both is listed
// once.
TEST(LineJoin, EnglishLinesJoinWithOneSpaceAndKeepTheFirstNumber) {
  FinishedLine earlier = at(0, "so we decided   ");
  earlier.line_id = 4;
  earlier.unsure = {"decided"};
  earlier.heard = false;
  earlier.from = 1.0;
  earlier.to = 2.0;
  FinishedLine next = at(2, "  to ship.");
  next.line_id = 5;
  next.speaker = 3;
  next.unsure = {"ship", "decided"};
  next.sent = {.seconds = 1003};
  next.heard = true;
  next.from = 2.5;
  next.to = 3.5;
  next.overlap = true;

  const FinishedLine joined = join_lines(earlier, next, "en");
  EXPECT_EQ(joined.text, "so we decided to ship.");
  EXPECT_EQ(joined.line_id, 4u);
  EXPECT_EQ(joined.speaker, 3u);  // the earlier line had none
  EXPECT_THAT(joined.unsure, ElementsAre("decided", "ship"));
  EXPECT_EQ(joined.captured, next.captured);
  EXPECT_EQ(joined.sent, next.sent);
  EXPECT_TRUE(joined.overlap);
  EXPECT_EQ(joined.heard, true);
  EXPECT_EQ(joined.from, 1.0);
  EXPECT_EQ(joined.to, 3.5);
}

// The Korean stop goes only after a connective such as 고; after 다 it ends a sentence and stays.
TEST(LineJoin, CharacterLanguagesJoinWithoutASpaceAndKoreanDropsTheStopAfterAConnective) {
  EXPECT_EQ(join_lines(at(0, "明日の会議は "), at(1, " 午後です。"), "ja").text, "明日の会議は午後です。");
  EXPECT_EQ(join_lines(at(0, "회의가 끝나고."), at(1, "점심을 먹어요."), "ko").text, "회의가 끝나고 점심을 먹어요.");
  EXPECT_EQ(join_lines(at(0, "회의가 끝났다."), at(1, "점심을 먹어요."), "ko").text, "회의가 끝났다. 점심을 먹어요.");
}

TEST(LineJoin, AHeardMarkOnOneLineOnlyLeavesTheEarlierOneAsItWas) {
  FinishedLine earlier = at(0, "so we");
  earlier.to = 2.0;
  FinishedLine next = at(1, "decided");
  next.heard = true;
  next.to = 4.0;
  const FinishedLine joined = join_lines(earlier, next, "en");
  EXPECT_FALSE(joined.heard.has_value());
  EXPECT_EQ(joined.to, 2.0);
}

// Positions count from the starting index, not from the front of the queue: starting at 1, "to
// ship" at index 3 is position 2. When nothing is found, the position is the number of asides
// passed over.
TEST(LineJoin, TheFirstLineThatIsNoAsideIsFoundInItsOwnLanguage) {
  std::deque<FinishedLine> queue = {at(0, "so we decided"), at(1, "yeah"), at(2, "네"), at(3, "to ship")};
  queue[2].main_pair = true;  // the other side's line is heard in the second language
  const AsideScan found = first_non_aside(queue, 1, "en", "ko");
  EXPECT_TRUE(found.found);
  EXPECT_EQ(found.position, 2u);

  queue.pop_back();
  const AsideScan none = first_non_aside(queue, 1, "en", "ko");
  EXPECT_FALSE(none.found);
  EXPECT_EQ(none.position, 2u);

  queue[2].main_pair = false;  // 네 is no English aside
  EXPECT_EQ(first_non_aside(queue, 1, "en", "ko").position, 1u);
}

// A pair code that names no known language falls back to the session's language, and the line's
// own language is used even while such a code is still set.
TEST(LineJoin, APairCodeGivesItsSourceLanguage) {
  FinishedLine line = at(0, "네");
  line.pair = "ko-en";
  EXPECT_EQ(line_language(line, "en", "ja"), "ko");
  line.pair = "xx-yy";
  EXPECT_EQ(line_language(line, "en", "ja"), "en");
  line.language = "es";
  EXPECT_EQ(line_language(line, "en", "ja"), "es");
}

}  // namespace
}  // namespace tavro::engine
