/*
 * Builds small payload objects from plain values and adds marks to payloads that exist already.
 * notes_payload leaves the lists to the row builders of list_records.h and makes the summary here.
 * The two mark functions take their payload by value, change that copy and hand it back, so no
 * state is kept between calls.
 */
#include "engine_host/payloads/payload_builders.h"

#include <utility>

#include "engine_host/payloads/list_records.h"
#include "engine_host/payloads/payload_values.h"

namespace tavro::app::engine_host {
namespace {

using nlohmann::json;

json summary_object(const std::optional<engine::NotesSummary>& summary) {
  if (!summary) return nullptr;
  return {{"text", json_text(summary->text)}, {"first_line", summary->first_line}, {"last_line", summary->last_line}};
}

// The type is checked before get_ref, which throws for a value that is not a string; a number
// under the key just gives false.
bool is_string(const json& object, const char* key, std::string_view value) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() && found->get_ref<const std::string&>() == value;
}

}  // namespace

json notes_payload(const engine::MeetingNotes& notes) {
  return {{"kind", "notes"},
          {"summary", summary_object(notes.summary)},
          {"topics", note_topic_rows(notes.topics)},
          {"decisions", note_decision_rows(notes.decisions)},
          {"actions", note_action_rows(notes.actions)}};
}

std::optional<json> notes_closing_mark(std::optional<json> payload, bool final, bool notes_running) {
  if (notes_running) {
    if (payload && final) (*payload)["final"] = true;
    return payload;
  }
  // An object must exist here even without notes, so that `off` has somewhere to go: no payload
  // with final false gives {"off":true}.
  json closing = payload ? std::move(*payload) : json::object();
  if (final) closing["final"] = true;
  closing["off"] = true;
  return closing;
}

json failed_recognizer_mark(const std::optional<std::string>& recognizer, json payload) {
  if (recognizer && payload.is_object() && is_string(payload, "kind", "state") &&
      is_string(payload, "state", "failed")) {
    payload["recognizer"] = json_text(*recognizer);
  }
  return payload;
}

json permission_payload(bool system_sound, bool denied) {
  return {{"kind", "state"},
          {"state", "permission"},
          {"source", system_sound ? "system" : "mic"},
          {"denied", denied},
          {"phone", false}};
}

json language_pair_object(const engine::Lang& pair) {
  return {{"source", json_text(pair.source)}, {"target", json_text(pair.target)}};
}

}  // namespace tavro::app::engine_host
