// The payloads of the session's answers and meeting work: recall summaries, answers to questions, the live
// notes, translated notes, slides, replies and refused retranslations.
//
//   "recall"            first_line, last_line (line ids or null), summary (text or null), withheld (true when
//                       the summary was kept back), unsupported (its unsupported words, or null),
//                       withheld_summary (the kept-back summary, or null)
//   "answer"            id, question, outcome: "found" (with text and lines), "not-said", "withheld" (with
//                       unsupported and withheld_answer), "no-lines" or "unavailable"
//   "notes"             notes_payload (payload_builders.h); the final notes add final true
//   "notes-translated"  language (translated into), from, texts [[source text, translation]], complete
//   "slide"             language, from, lines [[text as read, translation or null, tried]], complete
//   "reply"             written, source (the reply, or null), error (text or null)
//   "not-retranslated"  id, why ("no-stronger-model", "forgotten", "same" or "failed"), error (the failure's
//                       text with "failed", else null)
//
// Until the events carry them, four members hold null: the found answer's text, the withheld answer's list of
// unsupported words, the source text of each translated notes text and each slide line's translation (the
// events carry the answer's line ids, a flag, the translated texts alone and the slide's texts alone).
// Pure functions; any thread.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/event.h"

namespace tavro::app::engine_host {

nlohmann::json recall_payload(const engine::Event::Recall& recall);
nlohmann::json answer_payload(const engine::Event::Answer& answer);
nlohmann::json notes_event_payload(const engine::Event::Notes& notes);
nlohmann::json final_notes_payload(const engine::Event::FinalNotes& notes);
nlohmann::json notes_translated_payload(const engine::Event::NotesTranslated& translated);
nlohmann::json slide_payload(const engine::Event::Slide& slide);
nlohmann::json reply_payload(const engine::Event::Reply& reply);
nlohmann::json not_retranslated_payload(const engine::Event::NotRetranslated& refused);

}  // namespace tavro::app::engine_host
