// on_engine_event: the payload of the window event "engine" for one engine event.
//
// Every part of the application that reports engine-like state builds an engine::Event and converts it here,
// so that all "engine" payloads share one form: one JSON object whose string member `kind` says what it
// reports. The members of each kind are documented beside their builders:
//   state_payloads.h    "state" (Status)
//   caption_payloads.h  "partial", "draft", "line", "also", "discard", "heard", "music"
//   speaker_payloads.h  "speaker-name", "labelled", "name-called"
//   request_payloads.h  "recall", "answer", "notes" (Notes, FinalNotes), "notes-translated", "slide", "reply",
//                       "not-retranslated"
//   notice_payload.h    "notice", "timing"
// The object is complete: it can be emitted as it is, or extended by further members before it is.
//
//   nlohmann::json payload = on_engine_event(event);
//   emitter.emit("engine", base::dump_json(payload));
//
// Pure: reads only the event (and, for a line's `checked`, the constant language packs); emits nothing,
// takes no lock, keeps nothing; any thread. No event makes it fail.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/event.h"

namespace tavro::app::engine_host {

// on_engine_event: the payload of `event`; exactly one object for every variant.
nlohmann::json on_engine_event(const engine::Event& event);

}  // namespace tavro::app::engine_host
