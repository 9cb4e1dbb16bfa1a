/*
 * Pins the exact JSON text of the state and languages payloads, so a member added, lost or renamed
 * fails a test. Events, settings and language pairs go in as values, the payload functions turn
 * them into JSON, and base::dump_json gives the text that is compared. nlohmann::json sorts an
 * object's members by key, so the golden strings list them alphabetically.
 */
#include "engine_host/payloads/state_payloads.h"

#include <gtest/gtest.h>

#include "base/json.h"
#include "engine_host/payloads/event_payload.h"

namespace tavro::app::engine_host {
namespace {

using engine::Event;
using engine::SessionStatus;

TEST(StatePayloads, EachStatusHasItsMembers) {
  struct Case {
    SessionStatus status;
    const char* golden;
  };
  // Members left out of an initializer keep their defaults: the System case sets no `denied`, and
  // its text still carries "denied":false.
  const Case cases[] = {
      {SessionStatus::Loading{.what = "speech recognition"},
       R"({"kind":"state","state":"loading","what":"speech recognition"})"},
      {SessionStatus::Listening{.device = "Headset"}, R"({"device":"Headset","kind":"state","state":"listening"})"},
      {SessionStatus::Waiting{.reason = ""}, R"({"kind":"state","reason":"","state":"waiting"})"},
      {SessionStatus::Permission{.source = engine::PermissionSource::Mic, .denied = true},
       R"({"denied":true,"kind":"state","phone":false,"source":"mic","state":"permission"})"},
      {SessionStatus::Permission{.source = engine::PermissionSource::System},
       R"({"denied":false,"kind":"state","phone":false,"source":"system","state":"permission"})"},
      {SessionStatus::Paused{}, R"({"kind":"state","state":"paused"})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(base::dump_json(on_engine_event(Event::Status{c.status})), c.golden);
  }
  // engine::session_failure already gives a whole event, so it goes in without the Event::Status
  // wrapper of the table's cases.
  EXPECT_EQ(base::dump_json(on_engine_event(engine::session_failure("the recognizer stopped"))),
            R"({"code":"engine","error":"the recognizer stopped","kind":"state","state":"failed"})");
}

TEST(StatePayloads, ConnectedModeListensToNoDevice) {
  // Called without an event, the payload has "connected":true and an empty device; the Listening
  // case above has no "connected" member.
  EXPECT_EQ(base::dump_json(state_event_payload()),
            R"({"connected":true,"device":"","kind":"state","state":"listening"})");
}

TEST(LanguagesPayload, CaptionsAreAsHeardOnlyWhenAskedOutsideTalk) {
  struct Case {
    const char* caption_language;
    const char* profile;
    bool as_heard;
  };
  // Both texts are compared exactly: "Same" is not "same", so as_heard is false, and "talk " with
  // its trailing space is not "talk", so as_heard stays true.
  const Case cases[] = {
      {"same", "meeting", true},        {"same", "viewing", true},  {"same", "talk", false},
      {"translated", "meeting", false}, {"Same", "meeting", false}, {"same", "talk ", true},
  };
  for (const Case& c : cases) {
    settings::Settings settings = settings::settings_default();
    settings.caption_language = c.caption_language;
    settings.profile = c.profile;
    const nlohmann::json out = languages_payload(settings, {.source = "ko", .target = "en"});
    EXPECT_EQ(base::dump_json(out),
              std::string(R"({"as_heard":)") + (c.as_heard ? "true" : "false") + R"(,"source":"ko","target":"en"})")
        << c.caption_language << " / " << c.profile;
  }
}

}  // namespace
}  // namespace tavro::app::engine_host
