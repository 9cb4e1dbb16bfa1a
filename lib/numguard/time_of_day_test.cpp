#include "numguard/time_of_day.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "numguard/internal/text_forms.h"
#include "numguard/tokens.h"

namespace tavro::numguard {

void PrintTo(const TimeOfDayMention& m, std::ostream* os) {
  *os << "{" << static_cast<int>(m.when) << ", \"" << m.text << "\"}";
}
void PrintTo(const GuardToken& t, std::ostream* os) {
  *os << "{\"" << t.text << "\", " << t.start << ", " << t.end << "}";
}

namespace {

using enum TimeOfDay;
using ::testing::ElementsAre;

TEST(GuardTokens, TrimsPunctuationAndLowerCases) {
  EXPECT_THAT(guard_tokens("At 3 P.M."),
              ElementsAre(GuardToken{"at", 0, 2}, GuardToken{"3", 3, 4}, GuardToken{"p.m", 5, 8}));
  EXPECT_THAT(guard_tokens("'quoted' ... l’heure"),
              ElementsAre(GuardToken{"quoted", 1, 7}, GuardToken{"l’heure", 13, 22}));
  // Offsets count bytes: é takes two.
  EXPECT_THAT(guard_tokens("ÉTÉ 15:30, x²"),
              ElementsAre(GuardToken{"été", 0, 5}, GuardToken{"15:30", 6, 11}, GuardToken{"x²", 13, 16}));
  EXPECT_THAT(guard_tokens("오후3시에"), ElementsAre(GuardToken{"오후3시에", 0, 13}));
  EXPECT_TRUE(guard_tokens(" ... :: '' ").empty());
}

struct TimeOfDayMentionCase {
  const char* text;
  std::vector<TimeOfDayMention> mentions;
};

void time_of_day_expect_mentions(const std::vector<TimeOfDayMentionCase>& cases) {
  for (const TimeOfDayMentionCase& c : cases) EXPECT_EQ(time_of_day_mentions(c.text), c.mentions) << c.text;
}

TEST(TimeOfDayMentions, AmAndPmMarkers) {
  time_of_day_expect_mentions({
      {"at 3 p.m.", {{Afternoon, "3 p.m"}}},
      {"two am", {}},
      {"2 am", {{Morning, "2 am"}}},
      {"two AM", {{Morning, "two AM"}}},
      {"3, pm", {}},
      {"3pm", {{Afternoon, "3pm"}}},
      {"at 10:30a.m.", {{Morning, "10:30a.m"}}},
      {"3 a. m.", {{Morning, "3 a. m"}}},
      {"a.m alone", {}},
      {"half past ten thirty PM", {{Afternoon, "ten thirty PM"}}},
  });
}

TEST(TimeOfDayMentions, ClockTimes) {
  time_of_day_expect_mentions({
      {"15:30", {{Afternoon, "15:30"}}},
      {"9:30", {}},
      {"0:15", {{Either, "0:15"}}},
      {"24:00", {}},
  });
}

TEST(TimeOfDayMentions, PhrasesAfterANumber) {
  time_of_day_expect_mentions({
      {"three in the afternoon", {{Afternoon, "three in the afternoon"}}},
      {"at eleven at night", {{Afternoon, "eleven at night"}}},
      {"at 7 in the morning", {{Morning, "7 in the morning"}}},
      {"a las cinco de la tarde", {{Afternoon, "cinco de la tarde"}}},
      {"a las tres y media de la madrugada", {{Morning, "tres y media de la madrugada"}}},
      {"y media de la noche", {}},  // fillers alone are no number
      {"in the morning", {}},
  });
}

TEST(TimeOfDayMentions, ChineseAndJapaneseHours) {
  time_of_day_expect_mentions({
      {"下午3点", {{Afternoon, "下午3点"}}},
      {"下午三点半", {{Afternoon, "下午三点"}}},
      {"上午 9 时", {{Morning, "上午 9 时"}}},
      {"夜11時", {{Afternoon, "夜11時"}}},
      {"十五点半", {{Afternoon, "十五点"}}},
      {"0点整", {{Either, "0点"}}},
      {"13点30分", {{Afternoon, "13点"}}},
      {"15点", {}},  // a bare 点 after a number needs 半, 整, 钟 or minutes
      {"15时", {{Afternoon, "15时"}}},
      {"3时间", {}},
      {"15时间", {}},
      {"２０時間", {}},
      {"１５時", {{Afternoon, "１５時"}}},
      {"二十三时", {{Afternoon, "二十三时"}}},
      {"115时", {}},  // three digits are no hour
  });
}

TEST(TimeOfDayMentions, KoreanHours) {
  time_of_day_expect_mentions({
      {"15시", {{Afternoon, "15시"}}},
      {"3시간", {}},
      {"15시간", {}},
      {"오후 세 시", {{Afternoon, "오후 세 시"}}},
      {"오전 열한 시에", {{Morning, "오전 열한 시"}}},
      {"저녁 7시", {{Afternoon, "저녁 7시"}}},
      {"아침 7시간", {}},
  });
}

TEST(TimeOfDayMentions, TokenMentionsComeBeforeCharacterMentions) {
  time_of_day_expect_mentions({
      {"15시 and 3 pm", {{Afternoon, "3 pm"}, {Afternoon, "15시"}}},
  });
}

TEST(SourceDayHalves, FlagsBothHalvesSeparately) {
  struct Case {
    const char* source;
    DayHalves halves;
  };
  const std::vector<Case> cases = {
      {"nothing about time", {false, false}},
      {"nos vemos por la tarde", {false, true}},
      {"tarde", {false, false}},  // the noun needs an article
      {"esta mañana", {true, false}},
      {"at 15:00", {false, true}},
      {"at 0:30", {true, true}},
      {"over lunch", {true, true}},
      {"at dawn", {true, false}},
      {"at 3 p.m.", {false, true}},
      {"at 7 a.m.", {true, false}},
      {"오전에 만나요", {true, false}},
      {"점심 먹고", {true, true}},
      {"今晚见", {false, true}},
      {"早餐", {true, false}},
      {"下午开会", {false, true}},
  };
  for (const Case& c : cases) EXPECT_EQ(source_day_halves(c.source), c.halves) << c.source;
}

TEST(AddedTimesOfDay, KeepsOnlyWhatTheSourceDoesNotBack) {
  struct Case {
    const char* source;
    const char* translation;
    std::vector<std::string> added;
  };
  const std::vector<Case> cases = {
      {"see you at 3", "see you at 3 p.m.", {"3 p.m"}},
      {"see you at 3 in the afternoon", "see you at 3 p.m.", {}},
      {"see you at 15:00", "see you at 3 p.m.", {}},
      {"at 3", "at 3 p.m. or 3 p.m.", {"3 p.m"}},
      {"meet at 15:00", "meet at 3 a.m.", {"3 a.m"}},
      {"at 0", "at 0:00", {"0:00"}},
      {"at night", "at 0:00", {}},
      {"3시에 봐요", "See you at 3 pm", {"3 pm"}},
      {"오후 3시에 봐요", "See you at 3 pm", {}},
      {"", "", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(added_times_of_day(c.source, c.translation), c.added) << c.source << " / " << c.translation;
  }
}

}  // namespace
}  // namespace tavro::numguard
