// The payloads of the caption stream: what is being heard, draft translations, finished lines, further
// translations of a line, dropped lines, the audio span of a line and music.
//
//   nlohmann::json line = line_payload(event);   // {"brief":false,"checked":[...],...,"via":"device"}
//
// Members by kind ("lang" is the object {source, target} of the line's pair, except for "also"):
//   "partial"  id, source, tail, speaker (integer or null), lang
//   "draft"    id, source, target, masked (units at the end of target that may still change), masked_unit
//              ("words" or "chars"), speaker, lang, delay_ms (integer or null)
//   "line"     id, source, target, lang, numbers (the texts of the number report), checked (line_checked),
//              untranslated, negation_flipped, latency (seconds, null when not finite), error (text or null),
//              speaker, overlapping, nuance (null or {phrase, note}), unsure, glossary [{name, expected}],
//              jargon [{term, said, shown}], brief (a back-channel), via ("device" when the event names none,
//              else "cloud", "refined", "fallback" or "retranslated")
//   "also"     id, lang (a plain language code), text, untranslated, numbers, error
//   "discard"  id;   "heard"  id, from, to (seconds, null when not finite);   "music"  nothing more
//
// Pure functions; any thread.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/event.h"

namespace tavro::app::engine_host {

nlohmann::json partial_payload(const engine::Event::Partial& partial);
nlohmann::json draft_payload(const engine::Event::Draft& draft);
nlohmann::json line_payload(const engine::Event::Line& line);
nlohmann::json also_payload(const engine::Event::Also& also);
nlohmann::json discard_payload(const engine::Event::Discard& discard);
nlohmann::json heard_payload(const engine::Event::Heard& heard);
nlohmann::json music_payload(const engine::Event::Music& music);

}  // namespace tavro::app::engine_host
