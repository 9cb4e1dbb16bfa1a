/*
 * Sends events through on_engine_event and compares the resulting JSON with golden strings, so the
 * choice of builder is checked along with its members. nlohmann keeps object members sorted by
 * name, which is why the golden texts are in byte order and not in the builders' order. A member
 * added, dropped or renamed breaks the matching text.
 */
#include "engine_host/payloads/request_payloads.h"

#include <gtest/gtest.h>

#include "base/json.h"
#include "engine_host/payloads/event_payload.h"

namespace tavro::app::engine_host {
namespace {

using engine::AnswerOutcome;
using engine::Event;
using engine::NotRetranslatedReason;

// Event converts implicitly from its alternatives, so a test can pass an Event::Slide straight in.
std::string request_payload(const Event& event) { return base::dump_json(on_engine_event(event)); }

TEST(RequestPayloads, RecallsAnswersRepliesAndRefusals) {
  struct Case {
    const char* what;
    Event event;
    const char* golden;
  };
  // Fields left out of an initialiser keep their defaults, and the golden texts pin how these are
  // written: Recall{} gives null for both line ids, and a reply without a source still has the
  // member.
  const Case cases[] = {
      {"a recall over no lines", Event::Recall{},
       R"({"first_line":null,"kind":"recall","last_line":null,"summary":null,"unsupported":null,)"
       R"("withheld":false,"withheld_summary":null})"},
      {"a recall with its summary", Event::Recall{.first_line = 4, .last_line = 9, .summary = "We agreed."},
       R"({"first_line":4,"kind":"recall","last_line":9,"summary":"We agreed.","unsupported":null,)"
       R"("withheld":false,"withheld_summary":null})"},
      {"a recall kept back",
       Event::Recall{.first_line = 4,
                     .last_line = 9,
                     .withheld = Event::RecallWithheld{.answer = "We hired Bo.", .unsupported = {"hired", "Bo"}}},
       R"({"first_line":4,"kind":"recall","last_line":9,"summary":null,"unsupported":["hired","Bo"],)"
       R"("withheld":true,"withheld_summary":"We hired Bo."})"},
      {"not said", Event::Answer{.id = 7, .question = "When?", .outcome = {AnswerOutcome::NotSaid{}}},
       R"({"id":7,"kind":"answer","outcome":"not-said","question":"When?"})"},
      {"found",
       Event::Answer{
           .id = 7, .question = "When?", .outcome = {AnswerOutcome::Found{.text = "Friday", .lines = {12, 3}}}},
       R"({"id":7,"kind":"answer","lines":[12,3],"outcome":"found","question":"When?","text":"Friday"})"},
      {"withheld",
       Event::Answer{.id = 8,
                     .question = "Who?",
                     .outcome = {AnswerOutcome::Withheld{.withheld_answer = "Bo", .unsupported = {"Bo"}}}},
       R"({"id":8,"kind":"answer","outcome":"withheld","question":"Who?","unsupported":["Bo"],)"
       R"("withheld_answer":"Bo"})"},
      {"no lines", Event::Answer{.id = 9, .outcome = {AnswerOutcome::NoLines{}}},
       R"({"id":9,"kind":"answer","outcome":"no-lines","question":""})"},
      {"unavailable", Event::Answer{.id = 10, .question = "Why?", .outcome = {AnswerOutcome::Unavailable{}}},
       R"({"id":10,"kind":"answer","outcome":"unavailable","question":"Why?"})"},
      {"a reply", Event::Reply{.written = "tell them yes", .source = "네, 좋아요."},
       R"({"error":null,"kind":"reply","source":"네, 좋아요.","written":"tell them yes"})"},
      {"a failed reply has no reply at all", Event::Reply{.written = "again", .error = "HTTP 500"},
       R"({"error":"HTTP 500","kind":"reply","source":null,"written":"again"})"},
      {"no stronger model", Event::NotRetranslated{.id = 5, .reason = NotRetranslatedReason::NoStrongerModel},
       R"({"error":null,"id":5,"kind":"not-retranslated","why":"no-stronger-model"})"},
      {"forgotten", Event::NotRetranslated{.id = 5, .reason = NotRetranslatedReason::Forgotten},
       R"({"error":null,"id":5,"kind":"not-retranslated","why":"forgotten"})"},
      {"the same translation", Event::NotRetranslated{.id = 5, .reason = NotRetranslatedReason::Same},
       R"({"error":null,"id":5,"kind":"not-retranslated","why":"same"})"},
      {"failed", Event::NotRetranslated{.id = 5, .reason = NotRetranslatedReason::Failed, .error = "timed out"},
       R"({"error":"timed out","id":5,"kind":"not-retranslated","why":"failed"})"},
  };
  for (const Case& c : cases) EXPECT_EQ(request_payload(c.event), c.golden) << c.what;
}

// Takes final away again and compares what is left, so the two forms cannot drift apart unnoticed.
TEST(RequestPayloads, FinalNotesAreTheNotesMarkedFinal) {
  const engine::MeetingNotes notes{.topics = {{.title = "Budget", .line = 2}}};
  const nlohmann::json live = on_engine_event(Event::Notes{notes});
  // Not const, so that final can be erased. If the key were missing, operator[] would insert a
  // null, which then fails the comparison with true.
  nlohmann::json final = on_engine_event(Event::FinalNotes{notes});
  // Absent, not false: a reader of the payload must allow for the missing member.
  EXPECT_FALSE(live.contains("final"));
  EXPECT_EQ(final["final"], true);
  final.erase("final");
  EXPECT_EQ(final, live);
  // Empty lists are written as [] and a missing summary as null, so these members are there even
  // when only a topic is set.
  EXPECT_EQ(base::dump_json(live),
            R"({"actions":[],"decisions":[],"kind":"notes","summary":null,"topics":[{"line":2,"title":"Budget"}]})");
}

TEST(RequestPayloads, TranslatedNotesAndSlidesAsPairsAndTriples) {
  // Each pair holds the source text first and its translation second.
  EXPECT_EQ(request_payload(Event::NotesTranslated{
                .language = "ko",
                .from = "en",
                .texts = {{.text = "Budget", .translation = "예산"}, {.text = "Hiring", .translation = "채용"}},
                .complete = true}),
            R"({"complete":true,"from":"en","kind":"notes-translated","language":"ko",)"
            R"("texts":[["Budget","예산"],["Hiring","채용"]]})");
  // The three lines cover the states of a row: done with a translation, done without one (null,
  // true) and not done (null, false). complete is not set and comes out as false.
  EXPECT_EQ(request_payload(Event::Slide{.language = "ko",
                                         .from = "en",
                                         .lines = {{.text = "Agenda", .translation = "안건", .done = true},
                                                   {.text = "Budget review", .done = true},
                                                   {.text = "Hiring"}}}),
            R"({"complete":false,"from":"en","kind":"slide","language":"ko",)"
            R"("lines":[["Agenda","안건",true],["Budget review",null,true],["Hiring",null,false]]})");
}

}  // namespace
}  // namespace tavro::app::engine_host
