#include "sharing/nearby/meeting_room.h"

#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::app::sharing {
namespace {

using nlohmann::json;

json meeting_room_line(std::uint64_t id, std::string target, std::string source = "src", std::string via = "device") {
  return {{"kind", "line"},
          {"id", id},
          {"source", source},
          {"target", target},
          {"lang", {{"source", "en"}, {"target", "ko"}}},
          {"via", via}};
}

json draft(std::uint64_t id, std::string target, std::uint64_t masked = 0, std::string unit = "words") {
  return {{"kind", "draft"},     {"id", id},
          {"target", target},    {"masked", masked},
          {"masked_unit", unit}, {"lang", {{"source", "en"}, {"target", "ko"}}}};
}

std::vector<json> lines_up_to(std::uint64_t last) {
  std::vector<json> events;
  for (std::uint64_t id = 1; id <= last; ++id) events.push_back(meeting_room_line(id, "line " + std::to_string(id)));
  return events;
}

std::vector<json> then(std::vector<json> events, std::vector<json> more) {
  events.insert(events.end(), more.begin(), more.end());
  return events;
}

struct Case {
  const char* name;
  std::vector<json> events;
  std::vector<std::uint64_t> ids;  // the kept lines' ids, oldest first
  std::optional<MeetingRoomLine> draft;
  std::uint64_t revision;
};

class MeetingRoomEdges : public ::testing::TestWithParam<Case> {};

TEST_P(MeetingRoomEdges, KeepsLinesDraftAndRevision) {
  const Case& c = GetParam();
  MeetingRoom room;
  for (const json& event : c.events) (void)meeting_room_apply(room, room_event_read(event));
  std::vector<std::uint64_t> ids;
  for (const MeetingRoomLine& kept : room.lines) ids.push_back(kept.id);
  EXPECT_EQ(ids, c.ids);
  EXPECT_EQ(room.draft, c.draft);
  EXPECT_EQ(room.revision, c.revision);
}

const std::uint64_t kHugeId = std::numeric_limits<std::uint64_t>::max();

INSTANTIATE_TEST_SUITE_P(
    Events, MeetingRoomEdges,
    ::testing::Values(
        Case{"SevenLinesKeepTheNewestSix", lines_up_to(7), {2, 3, 4, 5, 6, 7}, std::nullopt, 7},
        Case{"DraftOfAKeptLineChangesNothing",
             then(lines_up_to(5), {draft(5, "late words")}),
             {1, 2, 3, 4, 5},
             std::nullopt,
             5},
        Case{"DraftWithoutItsUnsettledWords",
             then(lines_up_to(5), {draft(6, "one  two three four", 2)}),
             {1, 2, 3, 4, 5},
             MeetingRoomLine{6, "one two", "ko"},
             6},
        Case{"DraftWhollyUnsettled",
             then(lines_up_to(5), {draft(6, "one two three four", 4)}),
             {1, 2, 3, 4, 5},
             std::nullopt,
             5},
        Case{"DraftWithoutItsUnsettledCharacters",
             {draft(1, "abcdefghijk", 3, "chars")},
             {},
             MeetingRoomLine{1, "abcdefgh", "ko"},
             1},
        Case{"DraftCutAtASpaceLosesIt",
             {draft(1, " abcdefg hij ", 3, "chars")},
             {},
             MeetingRoomLine{1, "abcdefg", "ko"},
             1},
        Case{"EmptyDraftKeepsTheEarlierOne",
             {draft(3, "first"), draft(4, "gone", 1)},
             {},
             MeetingRoomLine{3, "first", "ko"},
             1},
        Case{"NewerDraftReplaces", {draft(3, "first"), draft(4, "second")}, {}, MeetingRoomLine{4, "second", "ko"}, 2},
        Case{"LineClearsDraftsOfItsIdAndOlder", {draft(8, "eight"), meeting_room_line(8, "8")}, {8}, std::nullopt, 2},
        Case{"LineClearsAnOlderDraft", {draft(7, "seven"), meeting_room_line(8, "8")}, {8}, std::nullopt, 2},
        Case{"LineKeepsANewerDraft",
             {draft(9, "nine"), meeting_room_line(8, "8")},
             {8},
             MeetingRoomLine{9, "nine", "ko"},
             2},
        Case{"AnyStateClearsTheDraft",
             {draft(1, "one"), {{"kind", "state"}, {"state", "listening"}}},
             {},
             std::nullopt,
             2},
        Case{"StateWithoutDraftChangesNothing", {{{"kind", "state"}, {"state", "failed"}}}, {}, std::nullopt, 0},
        Case{"DiscardOfTheDraftsId", {draft(2, "two"), {{"kind", "discard"}, {"id", 2}}}, {}, std::nullopt, 2},
        Case{"DiscardOfAnotherId",
             {draft(2, "two"), {{"kind", "discard"}, {"id", 3}}},
             {},
             MeetingRoomLine{2, "two", "ko"},
             1},
        Case{"PartialAndAlsoChangeNothing",
             {{{"kind", "partial"}, {"id", 1}, {"source", "heard"}},
              {{"kind", "also"}, {"id", 1}, {"lang", "es"}, {"text", "hola"}}},
             {},
             std::nullopt,
             0},
        Case{"RetranslationOfAKeptLine",
             then(lines_up_to(3), {meeting_room_line(2, "again", "src", "retranslated")}),
             {1, 2, 3},
             std::nullopt,
             4},
        Case{"RefinementOfADroppedLine",
             then(lines_up_to(7), {meeting_room_line(1, "again", "src", "refined")}),
             {2, 3, 4, 5, 6, 7},
             std::nullopt,
             7},
        Case{"LineWithoutTextsChangesNothing", {meeting_room_line(1, "  ", " \u3000")}, {}, std::nullopt, 0},
        Case{"UnknownKindsAndNonObjects",
             {{{"kind", "noise"}, {"id", 1}}, json::array({1, 2}), "line", nullptr},
             {},
             std::nullopt,
             0},
        Case{"WrongTypesReadAsDefaults",
             {{{"kind", "line"}, {"id", "7"}, {"target", 5}, {"source", "words"}, {"lang", "en"}, {"via", 3}}},
             {0},
             std::nullopt,
             1},
        Case{"NegativeIdIsLineZero", {{{"kind", "line"}, {"id", -4}, {"target", "t"}}}, {0}, std::nullopt, 1},
        Case{
            "HugeIds", {meeting_room_line(kHugeId, "last"), draft(kHugeId, "none newer")}, {kHugeId}, std::nullopt, 1}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(MeetingRoom, LineShowsItsTranslationOrElseItsSourceWithTheirLanguages) {
  MeetingRoom room;
  ASSERT_TRUE(meeting_room_apply(room, room_event_read(meeting_room_line(1, "  안녕하세요 ", "hello"))));
  ASSERT_TRUE(meeting_room_apply(room, room_event_read(meeting_room_line(2, "", "  only heard  "))));
  json empty_lang = meeting_room_line(3, "kept");
  empty_lang["lang"] = {{"source", "en"}};
  ASSERT_TRUE(meeting_room_apply(room, room_event_read(empty_lang)));
  EXPECT_EQ(room.lines,
            (std::deque<MeetingRoomLine>{{1, "안녕하세요", "ko"}, {2, "only heard", "en"}, {3, "kept", ""}}));
}

TEST(MeetingRoom, RefinementReplacesTextAndLanguageOfTheNewestLineOfItsId) {
  MeetingRoom room;
  for (const json& event : lines_up_to(2)) (void)meeting_room_apply(room, room_event_read(event));
  json refined = meeting_room_line(2, "", "heard better", "refined");
  ASSERT_TRUE(meeting_room_apply(room, room_event_read(refined)));
  EXPECT_EQ(room.lines.size(), 2u);
  EXPECT_EQ(room.lines.back(), (MeetingRoomLine{2, "heard better", "en"}));
}

TEST(MeetingRoom, MaskingChangesTheKeptTextsOnceAndRaisesTheRevisionOnlyWhenOneChanged) {
  MeetingRoom room;
  (void)meeting_room_apply(room, room_event_read(meeting_room_line(1, "call secret")));
  (void)meeting_room_apply(room, room_event_read(meeting_room_line(2, "nothing here")));
  (void)meeting_room_apply(room, room_event_read(draft(3, "secret again")));
  const TextMask mask = [](std::string_view text) {
    std::string out(text);
    if (const auto at = out.find("secret"); at != std::string::npos) out.replace(at, 6, "****");
    return out;
  };
  EXPECT_TRUE(meeting_room_mask(room, mask));
  EXPECT_EQ(room.revision, 4u);
  EXPECT_EQ(room.lines[0].text, "call ****");
  EXPECT_EQ(room.lines[1].text, "nothing here");
  EXPECT_EQ(room.draft->text, "**** again");
  EXPECT_FALSE(meeting_room_mask(room, mask));
  EXPECT_EQ(room.revision, 4u);
}

}  // namespace
}  // namespace tavro::app::sharing
