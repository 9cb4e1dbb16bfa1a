// The items of the lists that "engine" payloads carry, one small builder per list: a finished line's glossary
// misses and jargon, the live notes' topics, decisions and actions, the translated notes' texts and a shared
// slide's lines. Each list comes out in its source's order; the objects, being nlohmann objects, write their
// keys in ascending byte order. Texts go through json_text, so invalid UTF-8 becomes U+FFFD.
//
//   glossary_hit_rows(line.glossary);   // [{"expected":"하이퍼바이저","name":"hypervisor"}]
//   slide_line_rows(slide.lines);       // [["Agenda","안건",true], ["Budget",null,false]]
//
// Pure functions; any thread.
#pragma once

#include <span>

#include <nlohmann/json.hpp>

#include "engine/event.h"
#include "engine/records/notes_content.h"
#include "engine/records/term_mention.h"
#include "translate/glossary/jargon.h"

namespace tavro::app::engine_host {

// glossary_hit_rows: {"name", "expected"}: each glossary term the line's check found and the translation the
// glossary expects for it.
nlohmann::json glossary_hit_rows(std::span<const engine::TermMention> hits);

// jargon_rows: {"term", "said", "shown"}: each jargon term of the line, with its form in the source and in the
// caption, each null when missing.
nlohmann::json jargon_rows(std::span<const translate::JargonHit> hits);

// note_topic_rows: {"title", "line"}: each topic and the line it starts at.
nlohmann::json note_topic_rows(std::span<const engine::NotesTopic> topics);

// note_decision_rows: {"text", "lines", "topic"}: each decision, the lines it rests on, its topic's number or
// null.
nlohmann::json note_decision_rows(std::span<const engine::NotesDecision> decisions);

// note_action_rows: {"task", "owner", "due", "lines", "topic"}: each action item; owner, due and topic null
// when it has none.
nlohmann::json note_action_rows(std::span<const engine::NotesAction> actions);

// translated_text_rows: [source text, translated text]: each translated notes text.
nlohmann::json translated_text_rows(std::span<const engine::Event::TranslatedText> texts);

// slide_line_rows: [source text, translation or null, tried]: each line of the shared slide.
nlohmann::json slide_line_rows(std::span<const engine::Event::SlideLine> lines);

}  // namespace tavro::app::engine_host
