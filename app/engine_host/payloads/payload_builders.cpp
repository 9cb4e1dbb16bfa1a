#include "engine_host/payloads/payload_builders.h"

#include <utility>

#include "engine_host/payloads/payload_values.h"

namespace tavro::app::engine_host {
namespace {

using nlohmann::json;

json summary_object(const std::optional<engine::NotesSummary>& summary) {
  if (!summary) return nullptr;
  return {{"text", json_text(summary->text)}, {"first_line", summary->first_line}, {"last_line", summary->last_line}};
}

json topic_of(const std::optional<std::size_t>& topic) { return topic ? json(*topic) : json(nullptr); }

bool is_string(const json& object, const char* key, std::string_view value) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() && found->get_ref<const std::string&>() == value;
}

}  // namespace

json notes_payload(const engine::MeetingNotes& notes) {
  json topics = json::array();
  for (const engine::NotesTopic& topic : notes.topics) {
    topics.push_back({{"title", json_text(topic.title)}, {"line", topic.line}});
  }
  json decisions = json::array();
  for (const engine::NotesDecision& decision : notes.decisions) {
    decisions.push_back(
        {{"text", json_text(decision.text)}, {"lines", json_ids(decision.lines)}, {"topic", topic_of(decision.topic)}});
  }
  json actions = json::array();
  for (const engine::NotesAction& action : notes.actions) {
    actions.push_back({{"task", json_text(action.task)},
                       {"owner", json_optional_text(action.owner)},
                       {"due", json_optional_text(action.due)},
                       {"lines", json_ids(action.lines)},
                       {"topic", topic_of(action.topic)}});
  }
  return {{"kind", "notes"},
          {"summary", summary_object(notes.summary)},
          {"topics", std::move(topics)},
          {"decisions", std::move(decisions)},
          {"actions", std::move(actions)}};
}

std::optional<json> notes_closing_mark(std::optional<json> payload, bool final, bool notes_running) {
  if (notes_running) {
    if (payload && final) (*payload)["final"] = true;
    return payload;
  }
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

json language_pair_object(const engine::LanguagePair& pair) {
  return {{"source", json_text(pair.source)}, {"target", json_text(pair.target)}};
}

json language_pair_object(const engine::Lang& pair) {
  return {{"source", json_text(pair.source)}, {"target", json_text(pair.target)}};
}

}  // namespace tavro::app::engine_host
