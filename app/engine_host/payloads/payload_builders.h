// Small builders of "engine" payloads and payload pieces, shared by the event conversion and the host thread:
// the live meeting notes as the pages show them, the marks put on the last notes when a session ends, the
// recognizer's name on a failed state, the capture permission state and the object naming a language pair.
//
//   nlohmann::json notes = notes_payload(live_notes);                 // {"actions":[],...,"kind":"notes",...}
//   auto closing = notes_closing_mark(notes, /*final=*/true, /*notes_running=*/false);  // final and off true
//   nlohmann::json state = failed_recognizer_mark("Whisper", std::move(failed_state));
//
// Pure functions over plain values; none emits anything or takes a lock; any thread.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/event.h"
#include "engine/records/notes_content.h"

namespace tavro::app::engine_host {

// notes_payload: {kind "notes", summary, topics, decisions, actions} of the live notes, each list in the
// record's order:
//   summary    null when the record has no summary text, else {text, first_line, last_line} (a line id or
//              null each);
//   topics     [{title, line}]: a topic's line is the first line it rests on, null when it names none;
//   decisions  [{text, lines, topic}] and actions [{task, owner, due, lines, topic}]: owner and due are
//              texts or null; topic is null, since the record does not place items under their topics.
// Without `final` (the FinalNotes event adds it).
nlohmann::json notes_payload(const engine::MeetingNotes& notes);

// notes_closing_mark: the final notes payload of a session that ends.
// With notes still running: nothing stays nothing; a payload gets `final` true when `final` is set, else is
// returned unchanged. With notes no longer running: the payload (an empty object when there is none) gets
// `final` true when `final` is set, and then `off` true; the result is never nothing.
std::optional<nlohmann::json> notes_closing_mark(std::optional<nlohmann::json> payload, bool final, bool notes_running);

// failed_recognizer_mark: `payload` with `recognizer` set to the name (replacing any value) when a name is
// given and the payload is a "state" object whose `state` is "failed"; otherwise `payload` unchanged.
nlohmann::json failed_recognizer_mark(const std::optional<std::string>& recognizer, nlohmann::json payload);

// permission_payload: {kind "state", state "permission", source, denied, phone false}; source is "system" for
// the PC's sound and "mic" for the microphone.
nlohmann::json permission_payload(bool system_sound, bool denied);

// language_pair_object: {source, target}: the two codes of a language pair.
nlohmann::json language_pair_object(const engine::Lang& pair);

}  // namespace tavro::app::engine_host
