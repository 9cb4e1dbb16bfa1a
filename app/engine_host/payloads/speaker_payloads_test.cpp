/*
 * Dumps one event per case through on_engine_event and compares the whole text, which pins the
 * member names, the order inside pairs and the order of the lines.
 */
#include "engine_host/payloads/speaker_payloads.h"

#include <gtest/gtest.h>

#include "base/json.h"
#include "engine_host/payloads/event_payload.h"

namespace tavro::app::engine_host {
namespace {

using engine::Event;

TEST(SpeakerPayloads, EachKindHasItsMembers) {
  struct Case {
    const char* what;
    Event event;
    const char* golden;
  };
  const Case cases[] = {
      {"a proposed name, even an empty one", Event::SpeakerName{.speaker = 2, .name = "", .line = 8},
       R"({"kind":"speaker-name","line":8,"name":"","speaker":2})"},
      {"one merge and no relabelled line", Event::Labelled{.merged = {{.retired = 3, .kept = 1}}},
       R"({"kind":"labelled","lines":[],"merged":[[3,1]]})"},
      {"relabelled lines keep their order, repeats and all 64 bits",
       Event::Labelled{
           .lines = {{.line = (1ull << 32) + 1, .speaker = 2}, {.line = 5, .speaker = 1}, {.line = 5, .speaker = 1}}},
       R"({"kind":"labelled","lines":[[4294967297,2],[5,1],[5,1]],"merged":[]})"},
      {"a name only mentioned", Event::NameCalled{.line = 12, .name = "Mina", .addressed = false},
       R"({"addressed":false,"kind":"name-called","line":12,"name":"Mina"})"},
      {"a name called", Event::NameCalled{.line = 13, .name = "민아", .addressed = true},
       R"({"addressed":true,"kind":"name-called","line":13,"name":"민아"})"},
  };
  for (const Case& c : cases) EXPECT_EQ(base::dump_json(on_engine_event(c.event)), c.golden) << c.what;
}

}  // namespace
}  // namespace tavro::app::engine_host
