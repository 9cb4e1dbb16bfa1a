#include "sharing/nearby/captions_answer.h"

#include <gtest/gtest.h>

namespace tavro::app::sharing {
namespace {

using nlohmann::json;

json body_of(const net::HttpReply& reply) { return json::parse(reply.body); }

std::vector<std::string> member_names(const json& object) {
  std::vector<std::string> names;
  for (const auto& [name, value] : object.items()) names.push_back(name);
  return names;
}

TEST(CaptionsAnswer, FirstRequestOnANewShareGetsTheWholeEmptyRoom) {
  NearbyServer server;
  const net::HttpReply reply = captions_answer(server, std::nullopt, false, kDefaultLook);
  EXPECT_EQ(reply.status, "200 OK");
  EXPECT_EQ(reply.content_type, "application/json; charset=utf-8");
  EXPECT_EQ(reply.body, R"({"draft":null,"lines":[],"look":{"contrast":"auto","font":"default","spacing":"normal",)"
                        R"("theme":"system"},"rev":0,"server":false})");
}

struct RevisionCase {
  const char* name;
  std::optional<std::uint64_t> shown;
  bool full;
};

class CaptionsAnswerRevision : public ::testing::TestWithParam<RevisionCase> {};

TEST_P(CaptionsAnswerRevision, FullUnlessThePageShowsTheCurrentRevision) {
  NearbyServer server;
  server.meeting_room.with([](MeetingRoom& room) noexcept {
    room.lines.push_back({4, "kept", "ko"});
    room.draft = MeetingRoomLine{5, "being said", "ko"};
    room.revision = 3;
  });
  const json body = body_of(captions_answer(server, GetParam().shown, true, kDefaultLook));
  if (GetParam().full) {
    EXPECT_EQ(member_names(body), (std::vector<std::string>{"draft", "lines", "look", "rev", "server"}));
    EXPECT_EQ(body["lines"], json::parse(R"([{"id":4,"lang":"ko","text":"kept"}])"));
    EXPECT_EQ(body["draft"], json::parse(R"({"id":5,"lang":"ko","text":"being said"})"));
  } else {
    EXPECT_EQ(member_names(body), (std::vector<std::string>{"look", "rev", "server"}));
  }
  EXPECT_EQ(body["rev"], 3);
  EXPECT_EQ(body["server"], true);
}

INSTANTIATE_TEST_SUITE_P(Revisions, CaptionsAnswerRevision,
                         ::testing::Values(RevisionCase{"None", std::nullopt, true}, RevisionCase{"Current", 3, false},
                                           RevisionCase{"Older", 2, true}, RevisionCase{"Higher", 4, true},
                                           RevisionCase{"Zero", 0, true}),
                         [](const ::testing::TestParamInfo<RevisionCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(CaptionsAnswer, ALineWithoutLanguageKeepsAnEmptyLang) {
  NearbyServer server;
  server.meeting_room.with([](MeetingRoom& room) noexcept {
    room.lines.push_back({1, "no language", ""});
    room.revision = 1;
  });
  EXPECT_EQ(body_of(captions_answer(server, std::nullopt, false, kDefaultLook))["lines"][0]["lang"], "");
}

TEST(CaptionsAnswer, ALookChangeReachesAPageOfAnUnchangedRoom) {
  NearbyServer server;
  const settings::CaptionStyle look{"dyslexic", "wider", "yellow", "dark"};
  const json body = body_of(captions_answer(server, 0, false, look));
  EXPECT_EQ(body["look"], json::parse(R"({"contrast":"yellow","font":"dyslexic","spacing":"wider","theme":"dark"})"));
  EXPECT_EQ(body["look"], look_value(look));
  EXPECT_FALSE(body.contains("lines"));
}

TEST(CaptionsAnswer, AnyEngineTextIsWrittenAsJson) {
  NearbyServer server;
  server.meeting_room.with([](MeetingRoom& room) noexcept {
    room.lines.push_back({1, "quote \" and \\ and \n and \xff", "ko"});
  });
  const net::HttpReply reply = captions_answer(server, std::nullopt, false, kDefaultLook);
  EXPECT_EQ(body_of(reply)["lines"][0]["text"], "quote \" and \\ and \n and \uFFFD");
  EXPECT_EQ(reply.body.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace tavro::app::sharing
