/*
 * Checks the payload builders by the text they produce. Results are dumped with base::dump_json,
 * which gives compact text with sorted keys, and are compared whole. The two mark functions are
 * driven by tables of cases, since their result depends on combinations of inputs; the other
 * builders get one or two direct calls.
 */
#include "engine_host/payloads/payload_builders.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/json.h"

namespace tavro::app::engine_host {
namespace {

using nlohmann::json;

TEST(NotesPayload, EmptyNotesHaveEveryMember) {
  EXPECT_EQ(base::dump_json(notes_payload({})),
            R"({"actions":[],"decisions":[],"kind":"notes","summary":null,"topics":[]})");
}

TEST(NotesPayload, ItemsKeepTheRecordsOrderAndTheirMissingPartsAreNull) {
  // The second action sets nothing but its task, so its other members must appear as null or as an
  // empty list. Topic 0 on the decision is a real topic and stays 0. The line id (1ull << 32) + 1
  // comes out as 4294967297, where 32 bits would leave 1.
  const engine::MeetingNotes notes{
      .topics = {{.title = "Budget", .line = 3}, {.title = "Hiring", .line = 9}},
      .decisions = {{.topic = 0, .text = "Ship on Friday", .lines = {4, 7}}},
      .actions = {{.topic = 1, .task = "Send the deck", .lines = {(1ull << 32) + 1}, .owner = "Mina"},
                  {.task = "Book a room"}},
      .summary = engine::NotesSummary{.text = "Budget agreed.", .first_line = 3, .last_line = 12},
  };
  EXPECT_EQ(base::dump_json(notes_payload(notes)),
            R"({"actions":[{"due":null,"lines":[4294967297],"owner":"Mina","task":"Send the deck","topic":1},)"
            R"({"due":null,"lines":[],"owner":null,"task":"Book a room","topic":null}],)"
            R"("decisions":[{"lines":[4,7],"text":"Ship on Friday","topic":0}],"kind":"notes",)"
            R"("summary":{"first_line":3,"last_line":12,"text":"Budget agreed."},)"
            R"("topics":[{"line":3,"title":"Budget"},{"line":9,"title":"Hiring"}]})");
}

TEST(NotesClosingMark, MarksTheLastNotesOfASession) {
  const json notes = {{"kind", "notes"}};
  struct Case {
    std::optional<json> payload;
    bool final;
    bool running;
    std::optional<std::string> marked;
  };
  // The rows are all eight combinations of a payload or none, final and running. With notes
  // running and no payload the result is nothing, whatever final says; with notes stopped, the
  // four rows each expect a value with off true.
  const Case cases[] = {
      {std::nullopt, false, true, std::nullopt},
      {std::nullopt, true, true, std::nullopt},
      {notes, false, true, R"({"kind":"notes"})"},
      {notes, true, true, R"({"final":true,"kind":"notes"})"},
      {std::nullopt, false, false, R"({"off":true})"},
      {std::nullopt, true, false, R"({"final":true,"off":true})"},
      {notes, false, false, R"({"kind":"notes","off":true})"},
      {notes, true, false, R"({"final":true,"kind":"notes","off":true})"},
  };
  for (const Case& c : cases) {
    const std::optional<json> marked = notes_closing_mark(c.payload, c.final, c.running);
    // Stops the test when just one side holds a value, since the comparison below dereferences
    // c.marked after looking at `marked` alone.
    ASSERT_EQ(marked.has_value(), c.marked.has_value()) << c.final << c.running;
    if (marked) {
      EXPECT_EQ(base::dump_json(*marked), *c.marked) << c.final << c.running;
    }
  }
}

TEST(FailedRecognizerMark, NamesTheRecognizerOnlyOnAFailedState) {
  struct Case {
    const char* payload;
    std::optional<std::string> name;
    const char* marked;
  };
  // In the second row the number 3 already under recognizer gives way to the name. The last three
  // rows each break one condition: another state, another kind, and an array in place of an
  // object.
  const Case cases[] = {
      {R"({"kind":"state","state":"failed","error":"x"})", "Whisper",
       R"({"error":"x","kind":"state","recognizer":"Whisper","state":"failed"})"},
      {R"({"kind":"state","state":"failed","recognizer":3})", "Parakeet",
       R"({"kind":"state","recognizer":"Parakeet","state":"failed"})"},
      {R"({"kind":"state","state":"failed"})", std::nullopt, R"({"kind":"state","state":"failed"})"},
      {R"({"kind":"state","state":"listening"})", "Whisper", R"({"kind":"state","state":"listening"})"},
      {R"({"kind":"notice","state":"failed"})", "Whisper", R"({"kind":"notice","state":"failed"})"},
      {R"(["state","failed"])", "Whisper", R"(["state","failed"])"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(base::dump_json(failed_recognizer_mark(c.name, json::parse(c.payload))), c.marked) << c.payload;
  }
}

TEST(PermissionPayload, NamesTheCaptureAndIsNeverAPhone) {
  EXPECT_EQ(base::dump_json(permission_payload(false, true)),
            R"({"denied":true,"kind":"state","phone":false,"source":"mic","state":"permission"})");
  EXPECT_EQ(base::dump_json(permission_payload(true, false)),
            R"({"denied":false,"kind":"state","phone":false,"source":"system","state":"permission"})");
}

TEST(LanguagePairObject, CopiesBothCodes) {
  EXPECT_EQ(base::dump_json(language_pair_object(engine::Lang{.source = "ko", .target = "en"})),
            R"({"source":"ko","target":"en"})");
  // "zh-Hans" shows that a code is passed on whole, script part included.
  EXPECT_EQ(base::dump_json(language_pair_object(engine::Lang{"", "zh-Hans"})), R"({"source":"","target":"zh-Hans"})");
}

}  // namespace
}  // namespace tavro::app::engine_host
