// The small readings of a notes answer: topics, cited line ids, id filters and the topic cues of a batch.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/notes/notes_answer.h"
#include "engine/notes/notes_rounds.h"
#include "translate/packs/language_pack.h"

namespace tavro::engine {
namespace {

using nlohmann::json;

TEST(AnswerTopics, KeepsTrimmedTitlesWithWholeLineNumbersAndTheOpenTopicLast) {
  // One usable item, then one for each reason to drop an item: blank title, line given as a
  // string, negative line, fractional line, title that is a number, no title.
  const json items = json::parse(R"([
    {"title": "  Budget  ", "line": 12},
    {"title": "   ", "line": 3},
    {"title": "Hiring", "line": "12"},
    {"title": "Travel", "line": -3},
    {"title": "Rent", "line": 12.5},
    {"title": 7, "line": 4},
    {"line": 4}
  ])");
  const json open = json::parse(R"({"title": "Launch", "line": 20})");
  const std::vector<json> list = items.get<std::vector<json>>();
  EXPECT_EQ(answer_topics(list, &open),
            (std::vector<TopicItem>{{.title = "Budget", .line = 12}, {.title = "Launch", .line = 20}}));
  // A null open topic adds nothing, so just the list's own item is left.
  EXPECT_EQ(answer_topics(list, nullptr), (std::vector<TopicItem>{{.title = "Budget", .line = 12}}));
}

TEST(AnswerLineIds, KeepsOnlyNonNegativeWholeNumbers) {
  // 6.0 is whole in value but parses as a floating-point number, so it is dropped.
  // 18446744073709551616 is 2^64, one more than a 64-bit unsigned integer holds, and the parser
  // turns it into floating point as well.
  const std::vector<json> values =
      json::parse(R"([4, "5", 6.0, -1, 7, 18446744073709551616, null, [8]])").get<std::vector<json>>();
  EXPECT_EQ(answer_line_ids(values), (std::vector<std::uint64_t>{4, 7}));
}

TEST(AnswerLineIds, AParsedAnswerCitesThroughTheSameReading) {
  const auto answer = notes_answer_parse(R"({"decisions": [{"text": "Ship", "lines": [4, "5", 6.0, -1, 7]}]})");
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->decisions.size(), 1U);
  EXPECT_EQ(answer->decisions[0].lines, (std::vector<std::uint64_t>{4, 7}));
}

TEST(LineIdFilters, RangeIsHalfOpenAndSetKeepsTheFirstListsOrder) {
  // Unsorted and with 5 twice, so that a filter that sorted or removed duplicates would be
  // noticed.
  const std::vector<std::uint64_t> ids{9, 3, 5, 7, 5};
  // From 5 up to but not including 9: 9 and 3 fall out, both 5s stay.
  EXPECT_EQ(ids_in_range(ids, 5, 9), (std::vector<std::uint64_t>{5, 7, 5}));
  EXPECT_EQ(ids_in_range(ids, 5, 5), (std::vector<std::uint64_t>{}));
  // 9 comes first because it does in ids, although the set lists 5 first.
  EXPECT_EQ(ids_in_set(ids, std::vector<std::uint64_t>{5, 9}), (std::vector<std::uint64_t>{9, 5, 5}));
  EXPECT_EQ(ids_in_set(ids, std::vector<std::uint64_t>{}), (std::vector<std::uint64_t>{}));
}

TEST(LinesWithIds, KeepsBatchOrder) {
  const std::vector<MeetingLine> batch{{.heard = "a", .id = 1}, {.heard = "b", .id = 2}, {.heard = "c", .id = 3}};
  const std::vector<MeetingLine> kept = lines_with_ids(batch, std::vector<std::uint64_t>{3, 1, 8});
  ASSERT_EQ(kept.size(), 2U);
  EXPECT_EQ(kept[0].id, 1U);
  EXPECT_EQ(kept[1].id, 3U);
}

TEST(TopicCueIds, NamesTheLinesThatMayOpenATopic) {
  const std::optional<translate::LanguagePack> pack = translate::pack_by_code("en-ko");
  ASSERT_TRUE(pack);
  const std::vector<MeetingLine> batch{{.heard = "We keep moving the date.", .id = 4},
                                       {.heard = "Moving on to the budget.", .id = 10},
                                       {.heard = "Next topic: hiring.", .id = 11}};
  EXPECT_EQ(topic_cue_ids(batch, *pack), (std::vector<std::string>{"10", "11"}));
  // The first line alone has no cue, which gives an empty list.
  EXPECT_TRUE(topic_cue_ids(std::span(batch).first(1), *pack).empty());
}

}  // namespace
}  // namespace tavro::engine
