/*
 * Turns caption events into JSON objects: `kind` starts an object with the member that tells
 * receivers what it is, and the payload function then fills in the rest. Optional values go
 * through shared helpers that write null, so a member stays present when its value is absent.
 * Nothing is kept between calls.
 */
#include "engine_host/payloads/caption_payloads.h"

#include "engine_host/payloads/line_checked.h"
#include "engine_host/payloads/list_records.h"
#include "engine_host/payloads/payload_builders.h"
#include "engine_host/payloads/payload_values.h"

namespace tavro::app::engine_host {
namespace {

using engine::Event;
using nlohmann::json;

// The double braces matter: nlohmann reads a list of pairs that start with a string as an object,
// here {"kind": name}.
json kind(const char* name) { return {{"kind", name}}; }

// The idiom's remark is the note; the phrase is how the line said the idiom.
json nuance_object(const Event::Line& line) {
  // nullptr becomes JSON null. The remark alone decides: a phrase without a remark gives null too,
  // while a remark without a phrase gives an object whose phrase is "".
  if (!line.nuance) return nullptr;
  return {{"phrase", json_text(line.phrase.value_or(""))}, {"note", json_text(*line.nuance)}};
}

}  // namespace

json partial_payload(const Event::Partial& partial) {
  json out = kind("partial");
  out["id"] = partial.id;
  out["source"] = json_text(partial.source);
  out["tail"] = json_text(partial.tail);
  out["speaker"] = json_optional(partial.speaker);
  out["lang"] = language_pair_object(partial.lang);
  return out;
}

json draft_payload(const Event::Draft& draft) {
  json out = kind("draft");
  out["id"] = draft.id;
  out["source"] = json_text(draft.source);
  out["target"] = json_text(draft.target);
  out["masked"] = draft.masked.count;
  out["masked_unit"] = engine::mask_unit_name(draft.masked.unit);
  out["speaker"] = json_optional(draft.speaker);
  out["lang"] = language_pair_object(draft.lang);
  out["delay_ms"] = json_optional(draft.delay_ms);
  return out;
}

json line_payload(const Event::Line& line) {
  json out = kind("line");
  out["id"] = line.id;
  out["source"] = json_text(line.source);
  out["target"] = json_text(line.target);
  // The object is built from `pair`; the event's own `lang`, one joined text such as "en-ko", is
  // not written.
  out["lang"] = language_pair_object(line.pair);
  out["numbers"] = json_findings(line.numbers);
  // The error goes in only as a yes or no; an untranslated or failed line gets an empty list.
  out["checked"] =
      json_texts(line_checked(line.pair, line.source, line.target, line.untranslated, line.error.has_value()));
  out["untranslated"] = line.untranslated;
  out["negation_flipped"] = line.negation_flipped;
  out["latency"] = json_number(line.latency);
  out["error"] = json_optional_text(line.error);
  out["speaker"] = json_optional(line.speaker);
  out["overlapping"] = line.overlapping;
  out["nuance"] = nuance_object(line);
  out["unsure"] = json_texts(line.unsure);
  out["glossary"] = glossary_hit_rows(line.glossary);
  out["jargon"] = jargon_rows(line.jargon);
  out["brief"] = line.aside;
  // An unset `via` is written as a word, not as null, and the decoder turns "device" back into
  // unset.
  out["via"] = line.via ? engine::line_via_name(*line.via) : "device";
  return out;
}

json also_payload(const Event::Also& also) {
  json out = kind("also");
  out["id"] = also.id;
  out["lang"] = json_text(also.lang);
  out["text"] = json_text(also.text);
  out["untranslated"] = also.untranslated;
  out["numbers"] = json_findings(also.numbers);
  out["error"] = json_optional_text(also.error);
  return out;
}

json discard_payload(const Event::Discard& discard) {
  json out = kind("discard");
  out["id"] = discard.id;
  return out;
}

// `mark` is not written, so a span with it set gives the same object as one without.
json heard_payload(const Event::Heard& heard) {
  json out = kind("heard");
  out["id"] = heard.id;
  out["from"] = json_number(heard.from);
  out["to"] = json_number(heard.to);
  return out;
}

json music_payload(const Event::Music&) { return kind("music"); }

}  // namespace tavro::app::engine_host
