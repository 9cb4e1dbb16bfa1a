// The assists' records of engine events and the "my-line" payload of a record.
#include "assist/my_speech/event_record.h"

#include <gtest/gtest.h>

#include "engine_host/payloads/event_decode.h"

namespace tavro::app::assist {
namespace {

using nlohmann::json;

engine::Event event_of(const json& payload) {
  auto event = engine_host::event_from_payload(payload);
  EXPECT_TRUE(event) << payload.dump() << ": " << event.error().message;
  return std::move(*event);
}

TEST(AssistEventRecord, KeepsTheCaptionAndStateKindsAndTheSpeakersNoticesOnly) {
  struct Case {
    json payload;
    bool kept;
    bool mine;
  };
  const Case cases[] = {
      {{{"kind", "state"}, {"state", "listening"}, {"device", "gpu"}}, true, false},
      {{{"kind", "partial"}, {"id", 1}, {"source", "안녕"}}, true, true},
      {{{"kind", "draft"}, {"id", 1}, {"source", "안녕"}, {"target", "Hi"}}, true, true},
      {{{"kind", "discard"}, {"id", 4}}, true, false},
      {{{"kind", "notice"}, {"notice", "translation-ready"}}, true, false},
      {{{"kind", "notice"}, {"notice", "caught-up"}}, true, false},
      {{{"kind", "notice"}, {"notice", "notes-ready"}}, false, false},
      {{{"kind", "notice"}, {"notice", "no-sound"}}, false, false},
      {{{"kind", "music"}, {"on", true}}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload.dump());
    const std::optional<json> record = assist_event_record(event_of(c.payload));
    ASSERT_EQ(record.has_value(), c.kept);
    if (!record) continue;
    EXPECT_EQ((*record)["kind"], c.payload["kind"]);
    EXPECT_EQ(record->contains("mine"), c.mine);
    if (c.mine) {
      EXPECT_EQ((*record)["mine"], true);
    }
  }
}

TEST(AsSaid, GivesTheUsersWordsOfARecordWithAWholeNonNegativeId) {
  struct Case {
    json record;
    std::optional<json> said;
  };
  const Case cases[] = {
      {{{"kind", "line"}, {"id", 3}, {"source", " 안녕하세요 "}, {"tail", "\t반가워요 "}, {"target", "Hello"}},
       json{{"kind", "line"}, {"id", 3}, {"said", "안녕하세요 반가워요"}, {"mine", true}}},
      {{{"kind", "line"}, {"id", 3}, {"source", ""}, {"tail", "끝"}},
       json{{"kind", "line"}, {"id", 3}, {"said", "끝"}, {"mine", true}}},
      {{{"kind", "line"}, {"id", 3}, {"source", " \u3000"}, {"tail", " "}}, std::nullopt},
      {{{"kind", "line"}, {"id", 3}}, std::nullopt},
      {{{"kind", "draft"}, {"id", 5}, {"source", ""}},
       json{{"kind", "draft"}, {"id", 5}, {"said", ""}, {"mine", true}}},
      {{{"kind", "partial"}, {"id", 5}, {"source", 7}, {"tail", "네"}},
       json{{"kind", "partial"}, {"id", 5}, {"said", "네"}, {"mine", true}}},
      {{{"kind", "line"}, {"id", 3}, {"source", "네"}, {"via", "retranslated"}}, std::nullopt},
      {{{"kind", "draft"}, {"id", 3}, {"source", "네"}, {"via", "refined"}}, std::nullopt},
      {{{"kind", "line"}, {"id", 3}, {"source", "네"}, {"via", "device"}},
       json{{"kind", "line"}, {"id", 3}, {"said", "네"}, {"mine", true}}},
      {{{"kind", "line"}, {"id", -1}, {"source", "네"}}, std::nullopt},
      {{{"kind", "line"}, {"id", 1.5}, {"source", "네"}}, std::nullopt},
      {{{"kind", "line"}, {"id", "1"}, {"source", "네"}}, std::nullopt},
      {{{"kind", "line"}, {"source", "네"}}, std::nullopt},
      {{{"kind", "discard"}, {"id", 9}, {"source", "네"}}, json{{"kind", "discard"}, {"id", 9}}},
      {{{"kind", "discard"}, {"id", -9}}, std::nullopt},
      {{{"kind", "state"}, {"id", 1}, {"state", "listening"}}, std::nullopt},
      {{{"kind", 3}, {"id", 1}}, std::nullopt},
      {json::array(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record.dump());
    EXPECT_EQ(as_said(c.record), c.said);
  }
}

TEST(AsSaid, AnIdReadFromPageTextCountsAsTheSameNumber) {
  const json record = json::parse(R"({"kind":"line","id":12,"source":"네"})");
  ASSERT_TRUE(as_said(record));
  EXPECT_EQ((*as_said(record))["id"], 12);
}

}  // namespace
}  // namespace tavro::app::assist
