/*
 * Tests the list parser on small texts, then the embedded lists themselves. The English list
 * serves as the reference: its size, sections and unique terms are pinned first, and the other
 * languages are then compared with it entry by entry. The last tests fix a few meanings and the
 * choice of list by language code.
 */
#include "context/jargon/jargon_list.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::app::context::jargon {
namespace {

// Gives a successful read a text of its own, so a case that should fail but parses shows its entry
// count in the mismatch instead of reading an error that is not there.
std::string jargon_error(const Result<std::vector<JargonListEntry>>& read) {
  return read ? "(read " + std::to_string(read->size()) + " entries)" : read.error().message;
}

// Covers carriage returns, spaces inside the brackets and around the bar, and a "#" line that
// would otherwise be a valid entry. "[]" must replace "always" with the empty name, not leave the
// old section open.
TEST(JargonListParse, SectionsEntriesAndSkippedLines) {
  auto read = jargon_list_parse(
      "# a comment\r\n\n[ business ]\r\n  KPI |  Key performance indicator  \n"
      "#KPI | not an entry\n[always]\nrun rate|A yearly figure.\n[]\nx | in no name\n");
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(*read, (std::vector<JargonListEntry>{{"business", "KPI", "Key performance indicator"},
                                                 {"always", "run rate", "A yearly figure."},
                                                 {"", "x", "in no name"}}));
}

TEST(JargonListParse, TheFirstBadLineEndsTheRead) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"# lists\nKPI | before any heading\n[always]\n", "line 2: a term before the first heading"},
      {"[always]\n\nKPI: no bar\n", "line 3: no `|` between the term and its meaning"},
      {"[always]\nKPI | one | two\n", "line 2: one term and one meaning, please"},
      {"[always]\n | no term\n", "line 2: one term and one meaning, please"},
      {"[always]\nKPI |   \n", "line 2: one term and one meaning, please"},
      {"[always]\r\nok | fine\r\n[\r\n", "line 3: no `|` between the term and its meaning"},  // "[" heads nothing
  };
  for (const Case& c : cases) EXPECT_EQ(jargon_error(jargon_list_parse(c.text)), c.error) << c.text;
}

TEST(JargonLists, FiveListsOfTheSameTermsSectionsAndOrder) {
  const std::vector<JargonListEntry> en = jargon_list_read("en");
  ASSERT_EQ(en.size(), 181u);
  // The counts add up to the 181 entries checked above. A term added to the lists has to change
  // both numbers.
  const std::vector<std::pair<std::string, std::size_t>> sections = {
      {"always", 47},  {"business", 11}, {"sales-marketing", 18}, {"product", 16},      {"it", 17},
      {"finance", 19}, {"hr-legal", 19}, {"supply-chain", 16},    {"manufacturing", 18}};
  std::vector<std::pair<std::string, std::size_t>> counted;
  std::map<std::string, int> seen;
  for (const JargonListEntry& entry : en) {
    // A new pair starts whenever the section differs from the previous entry's. A section split
    // into two runs would thus appear twice and fail the comparison, even if its total were right.
    if (counted.empty() || counted.back().first != entry.section) counted.emplace_back(entry.section, 0);
    ++counted.back().second;
    EXPECT_EQ(++seen[entry.term], 1) << entry.term << " is listed twice";
  }
  EXPECT_EQ(counted, sections);
  EXPECT_EQ(en.front().term, "KPI");
  EXPECT_EQ(en.back().term, "LOTO");

  for (const std::string lang : {"ko", "ja", "zh", "es"}) {
    // Parses directly instead of calling jargon_list_read, which would turn a bad line into an
    // empty list and hide its number.
    auto parsed = jargon_list_parse(jargon_list_text(lang));
    ASSERT_TRUE(parsed) << lang << ": " << parsed.error().message;
    const std::vector<JargonListEntry>& list = *parsed;
    // Must be an ASSERT: the loop below indexes `en` by positions of `list`, which is only valid
    // when the sizes agree.
    ASSERT_EQ(list.size(), en.size()) << lang;
    for (std::size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(list[i].section, en[i].section) << lang << " " << i;
      EXPECT_EQ(list[i].term, en[i].term) << lang << " " << i;
      // An equal meaning suggests that the English text was copied over without being translated.
      EXPECT_NE(list[i].meaning, en[i].meaning) << lang << ": " << en[i].term << " is not written in its language";
    }
  }
}

TEST(JargonLists, TellingMeanings) {
  const auto meaning = [](std::string_view lang, std::string_view term) {
    for (const JargonListEntry& entry : jargon_list_read(lang)) {
      if (entry.term == term) return entry.meaning;
    }
    // A missing term gives this text rather than an empty one, so the failure output tells the two
    // apart.
    return std::string("(none)");
  };
  EXPECT_EQ(meaning("en", "KPI"), "Key performance indicator: a number a team tracks to see if it is reaching a goal.");
  EXPECT_EQ(meaning("ko", "KPI"), "핵심 성과 지표예요. 목표에 다가가고 있는지 보려고 팀이 챙기는 숫자예요.");
  EXPECT_EQ(meaning("en", "run rate"), "A yearly figure projected from recent results, as if they continued all year.");
  EXPECT_EQ(meaning("ko", "run rate"), "최근 실적이 일 년 내내 이어진다고 보고 환산한 연간 수치예요.");
  EXPECT_EQ(meaning("en", "품의"), "A written request for approval sent up the chain before spending money or acting.");
  EXPECT_EQ(meaning("ko", "품의"), "돈을 쓰거나 일을 진행하기 전에 윗선에 올리는 승인 요청 문서예요.");
}

TEST(JargonLists, LanguageCodesChooseTheirListElseEnglish) {
  const std::string_view english = jargon_list_text("en");
  for (const std::string_view lang : {"ko", "ja", "zh", "es"}) EXPECT_NE(jargon_list_text(lang), english) << lang;
  // The match is exact: upper case, a longer code that begins with "ko" and a region suffix all
  // fall back to English.
  for (const std::string_view lang : {"fr", "EN", "KO", "", "kor", "ko-KR"}) {
    EXPECT_EQ(jargon_list_text(lang), english) << lang;
  }
}

}  // namespace
}  // namespace tavro::app::context::jargon
