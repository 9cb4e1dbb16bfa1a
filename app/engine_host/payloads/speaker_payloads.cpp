/*
 * Copies speaker decisions into JSON in the order the event holds them; ids are written as plain
 * numbers and names go through json_text.
 */
#include "engine_host/payloads/speaker_payloads.h"

#include "engine_host/payloads/payload_values.h"

namespace tavro::app::engine_host {

using engine::Event;
using nlohmann::json;

json speaker_name_payload(const Event::SpeakerName& proposal) {
  return {{"kind", "speaker-name"},
          {"speaker", proposal.speaker},
          {"name", json_text(proposal.name)},
          {"line", proposal.line}};
}

json labelled_payload(const Event::Labelled& labelled) {
  // Both lists start as arrays, so one without entries is written as [], not null.
  json lines = json::array();
  for (const Event::LineSpeaker& line : labelled.lines) lines.push_back(json::array({line.line, line.speaker}));
  json merged = json::array();
  // The order inside a pair carries the meaning: [3, 1] says that speaker 3 goes and speaker 1
  // stays.
  for (const Event::Merge& merge : labelled.merged) merged.push_back(json::array({merge.retired, merge.kept}));
  return {{"kind", "labelled"}, {"lines", std::move(lines)}, {"merged", std::move(merged)}};
}

json name_called_payload(const Event::NameCalled& called) {
  return {{"kind", "name-called"},
          {"line", called.line},
          {"name", json_text(called.name)},
          {"addressed", called.addressed}};
}

}  // namespace tavro::app::engine_host
