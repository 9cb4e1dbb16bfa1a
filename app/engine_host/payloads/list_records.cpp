/*
 * Builds the JSON lists inside the larger payloads. Each public function hands its span and a
 * small lambda to rows, which makes one item per element. Records become objects with named keys,
 * while translated texts and slide lines become short arrays whose positions carry the meaning.
 */
#include "engine_host/payloads/list_records.h"

#include "engine_host/payloads/payload_values.h"

namespace tavro::app::engine_host {
namespace {

using nlohmann::json;

// Tests whether a topic is present, not its value: topic 0 is the first topic and is written as 0,
// not null.
json topic_of(const std::optional<std::size_t>& topic) { return topic ? json(*topic) : json(nullptr); }

// rows: one item per element of `source`, in its order.
template <class T, class Item>
json rows(std::span<const T> source, Item item) {
  // Starts as an array because a default json is null; an empty source must give [].
  json out = json::array();
  for (const T& element : source) out.push_back(item(element));
  return out;
}

}  // namespace

json glossary_hit_rows(std::span<const engine::TermMention> hits) {
  // The return type is spelled out because a lambda cannot deduce one from a braced list.
  return rows(hits, [](const engine::TermMention& hit) -> json {
    // The key is "expected" although the field is `rendering`; a reader of the payload must use
    // the key.
    return {{"name", json_text(hit.name)}, {"expected", json_text(hit.rendering)}};
  });
}

json jargon_rows(std::span<const translate::JargonHit> hits) {
  return rows(hits, [](const translate::JargonHit& hit) -> json {
    return {{"term", json_text(hit.term)},
            {"said", json_optional_text(hit.said)},
            {"shown", json_optional_text(hit.shown)}};
  });
}

json note_topic_rows(std::span<const engine::NotesTopic> topics) {
  return rows(topics, [](const engine::NotesTopic& topic) -> json {
    return {{"title", json_text(topic.title)}, {"line", topic.line}};
  });
}

json note_decision_rows(std::span<const engine::NotesDecision> decisions) {
  return rows(decisions, [](const engine::NotesDecision& decision) -> json {
    return {
        {"text", json_text(decision.text)}, {"lines", json_ids(decision.lines)}, {"topic", topic_of(decision.topic)}};
  });
}

json note_action_rows(std::span<const engine::NotesAction> actions) {
  return rows(actions, [](const engine::NotesAction& action) -> json {
    return {{"task", json_text(action.task)},
            {"owner", json_optional_text(action.owner)},
            {"due", json_optional_text(action.due)},
            {"lines", json_ids(action.lines)},
            {"topic", topic_of(action.topic)}};
  });
}

json translated_text_rows(std::span<const engine::Event::TranslatedText> texts) {
  return rows(texts, [](const engine::Event::TranslatedText& pair) {
    return json::array({json_text(pair.text), json_text(pair.translation)});
  });
}

json slide_line_rows(std::span<const engine::Event::SlideLine> lines) {
  return rows(lines, [](const engine::Event::SlideLine& line) {
    // `done` is independent of the translation: a line tried without result gives
    // ["Revenue",null,true].
    return json::array({json_text(line.text), json_optional_text(line.translation), line.done});
  });
}

}  // namespace tavro::app::engine_host
