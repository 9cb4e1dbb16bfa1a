/*
 * Builds one JSON object for each kind of answer or meeting-work event, with a kind member that
 * names it. Texts written here pass through json_text, so invalid UTF-8 in them cannot stop a
 * payload from serialising. The notes builders start from notes_payload. answer_payload writes the
 * shared members first, then lets the add_outcome overload of the outcome held add its own.
 */
#include "engine_host/payloads/request_payloads.h"

#include <variant>

#include "engine_host/payloads/list_records.h"
#include "engine_host/payloads/payload_builders.h"
#include "engine_host/payloads/payload_values.h"

namespace tavro::app::engine_host {
namespace {

using engine::AnswerOutcome;
using engine::Event;
using nlohmann::json;

void add_outcome(json& out, const AnswerOutcome::Found& found) {
  out["text"] = json_text(found.text);
  out["lines"] = json_ids(found.lines);
}

// The kept-back answer goes under its own name and not under text, so code that reads text cannot
// take it for a found answer.
void add_outcome(json& out, const AnswerOutcome::Withheld& withheld) {
  out["unsupported"] = json_texts(withheld.unsupported);
  out["withheld_answer"] = json_text(withheld.withheld_answer);
}

// These outcomes add no member, but the overloads must exist: std::visit needs a call that
// compiles for each alternative.
void add_outcome(json&, const AnswerOutcome::NotSaid&) {}
void add_outcome(json&, const AnswerOutcome::NoLines&) {}
void add_outcome(json&, const AnswerOutcome::Unavailable&) {}

}  // namespace

json recall_payload(const Event::Recall& recall) {
  // The flag guards both reads through recall.withheld below: only the chosen branch of ?: runs,
  // so an empty optional is not dereferenced. A withheld recall without unsupported words gives
  // [], one that is not withheld gives null.
  const bool withheld = recall.withheld.has_value();
  return {{"kind", "recall"},
          {"first_line", json_optional(recall.first_line)},
          {"last_line", json_optional(recall.last_line)},
          {"summary", json_optional_text(recall.summary)},
          {"withheld", withheld},
          {"unsupported", withheld ? json_texts(recall.withheld->unsupported) : json(nullptr)},
          {"withheld_summary", withheld ? json_text(recall.withheld->answer) : json(nullptr)}};
}

json answer_payload(const Event::Answer& answer) {
  json out = {{"kind", "answer"},
              {"id", answer.id},
              {"question", json_text(answer.question)},
              {"outcome", engine::answer_outcome_name(answer.outcome)}};
  std::visit([&](const auto& outcome) { add_outcome(out, outcome); }, answer.outcome.value);
  return out;
}

json notes_event_payload(const Event::Notes& notes) { return notes_payload(notes.notes); }

json final_notes_payload(const Event::FinalNotes& notes) {
  json out = notes_payload(notes.notes);
  // The live form leaves this member out instead of writing false.
  out["final"] = true;
  return out;
}

json notes_translated_payload(const Event::NotesTranslated& translated) {
  return {{"kind", "notes-translated"},
          {"language", json_text(translated.language)},
          {"from", json_text(translated.from)},
          {"texts", translated_text_rows(translated.texts)},
          {"complete", translated.complete}};
}

json slide_payload(const Event::Slide& slide) {
  return {{"kind", "slide"},
          {"language", json_text(slide.language)},
          {"from", json_text(slide.from)},
          {"lines", slide_line_rows(slide.lines)},
          {"complete", slide.complete}};
}

json reply_payload(const Event::Reply& reply) {
  return {{"kind", "reply"},
          {"written", json_text(reply.written)},
          {"source", json_optional_text(reply.source)},
          {"error", json_optional_text(reply.error)}};
}

json not_retranslated_payload(const Event::NotRetranslated& refused) {
  // An error text is passed on with Failed alone; with another reason it is dropped and the member
  // stays as null.
  const bool failed = refused.reason == engine::NotRetranslatedReason::Failed;
  return {{"kind", "not-retranslated"},
          {"id", refused.id},
          {"why", engine::not_retranslated_reason_name(refused.reason)},
          {"error", failed ? json_optional_text(refused.error) : json(nullptr)}};
}

}  // namespace tavro::app::engine_host
