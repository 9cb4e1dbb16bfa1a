// Controls: the cloneable handle through which the application steers a running session.
//
// Every operation does one of three things, or two in a fixed order: it sends one Command to the session's
// worker, sends one message to the speakers thread, or writes a shared value that the session's threads read
// on their own schedule. None of them fails and none waits: answers come back later as Events. After the
// session has ended the sends go nowhere, the flag stores land in values nobody reads, and controls_paused
// still answers.
//
//   Controls controls = *live_session_controls(session);   // one clone per thread: copy it for another
//   controls_set_paused(controls, true);
//   controls_ask(controls, 7, "What did we decide about the budget?");   // answered by Event::Answer
//   controls_finish(controls);                                            // the graceful end
//
// A Controls value is used by one thread at a time; copying it is cloning it (each sender cloned, each shared
// value shared). Commands from one caller reach the worker in the order sent.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/channel.h"
#include "engine/command.h"
#include "engine/context_store.h"
#include "engine/event.h"
#include "engine/pack_slot.h"
#include "engine/records/language_pair.h"
#include "engine/services/notes.h"
#include "engine/services/speakers.h"
#include "engine/shared_values.h"
#include "translate/glossary/glossary_entry.h"
#include "translate/glossary/glossary_pack.h"

namespace tavro::engine {

// NotesRoute: where a notes request goes in a session whose worker does not take notes itself (the
// translation worker): the notes thread's input when the session runs one, and the event channel for the
// answer that notes are not available. The worker's thread holds it while the worker runs; Controls only
// reach it while that thread lives.
struct NotesRoute {
  std::mutex mutex;
  std::optional<base::Sender<NotesInput>> input;  // guarded by mutex
  base::Sender<Event> events;                     // guarded by mutex
  bool kept_by_worker = false;                    // the worker keeps the notes: its own rounds answer
};

// kNotesUnavailableReason: the reason of the "notes-unavailable" notice that answers a notes request that
// no notes work can take.
inline constexpr std::string_view kNotesUnavailableReason = "live notes are not available in this session";

struct Controls {
  base::Sender<Command> commands;                                // to the session's worker
  std::optional<base::Sender<SpeakerRequest>> speaker_requests;  // when the session runs a speakers thread
  SharedFlag viewing;                   // the settings profile is "viewing"; the worker reads it
  std::shared_ptr<PackSlot> pack_slot;  // a pair to switch to; the session loop takes it
  SharedFlag finishing;                 // the application asked the session to end
  SharedFlag paused;                    // the session loop feeds no audio while set
  std::shared_ptr<ContextStore> store;  // the session's context texts
  bool worker_takes_notes = false;      // the caption worker: TakeNotes goes to it
  std::weak_ptr<NotesRoute> notes;      // otherwise notes requests go here
};

// Glossary texts from the engine host, for the session it holds (none: no session runs, nothing happens).
// controls_glossary_text_if_live: controls_set_glossary_text on the held session.
void controls_glossary_text_if_live(std::optional<Controls>& live, std::string_view text);
// controls_second_glossary_text: SecondGlossaryText with a copy of `text` to the held session.
void controls_second_glossary_text(std::optional<Controls>& live, std::string_view text);

// controls_set_glossary_text: stores the text in the store (marking it changed), then GlossaryText.
void controls_set_glossary_text(Controls& controls, std::string_view text);
// controls_set_condensed: Condensed.
void controls_set_condensed(Controls& controls, bool on);
// controls_set_material: a copy of the terms into the store (marking it changed), then Material.
void controls_set_material(Controls& controls, const std::vector<translate::GlossaryEntry>& terms);
// controls_set_slide_terms: a copy of the terms into the store (marking it changed), then SlideTerms.
void controls_set_slide_terms(Controls& controls, const std::vector<translate::GlossaryEntry>& terms);
// controls_screen_text: ScreenText.
void controls_screen_text(Controls& controls, std::string_view text);
// controls_name_speaker: NameSpeaker; no name clears the speaker's name, an empty text sets an empty one.
void controls_name_speaker(Controls& controls, std::uint32_t speaker, std::optional<std::string> name);
// controls_set_participant_names: ParticipantNames.
void controls_set_participant_names(Controls& controls, const std::vector<std::string>& names);
// controls_send_keywords: Keywords, the meeting's alert words (possibly none).
void controls_send_keywords(Controls& controls, const std::vector<std::string>& words);
// controls_set_glossary_files: GlossaryFiles (possibly empty).
void controls_set_glossary_files(Controls& controls, const std::vector<translate::GlossaryPack>& packs);
// controls_recall: Recall over the last `seconds` whole seconds (the application clamps them to 10..120).
void controls_recall(Controls& controls, std::uint32_t seconds);
// controls_ask: Ask.
void controls_ask(Controls& controls, std::uint64_t question_id, std::string_view text);
// controls_reply: Reply.
void controls_reply(Controls& controls, std::string_view text);
// controls_speak_to_type: SpeakToType.
void controls_speak_to_type(Controls& controls, bool style, const std::vector<std::uint64_t>& lines);
// controls_retranslate / controls_retranslate_text: Retranslate / RetranslateText for the line, the latter with
// the code of the language it was spoken in.
void controls_retranslate(Controls& controls, std::uint64_t line);
void controls_retranslate_text(Controls& controls, std::uint64_t line, std::string_view language);
// controls_set_consent: first the speakers thread's Consent (when it runs), then Consent to the worker.
void controls_set_consent(Controls& controls, bool voices, bool names);
// controls_finish: raises `finishing`, then Finish.
void controls_finish(Controls& controls);
// controls_set_listener_packs: ListenerPacks.
void controls_set_listener_packs(Controls& controls, const std::vector<LanguagePair>& packs);
// controls_set_notes_translation: NotesTranslation.
void controls_set_notes_translation(Controls& controls, bool on);
// controls_take_notes: asks for a notes update now. To the caption worker it is TakeNotes; otherwise it goes
// to the session's notes thread, and when the session has none (or it has ended) the answer is the notice
// "notes-unavailable" with kNotesUnavailableReason. After the session's worker has ended: nothing.
void controls_take_notes(Controls& controls);
// controls_merge_speakers: the speakers thread's Merge (retired into kept); nothing when the two are equal or
// the session runs no speakers thread.
void controls_merge_speakers(Controls& controls, std::uint32_t retired, std::uint32_t kept);
// controls_set_viewing / controls_set_paused: store the flag (no command).
void controls_set_viewing(Controls& controls, bool viewing);
void controls_set_paused(Controls& controls, bool paused);
// controls_paused: the paused flag (false for a Controls of no session).
bool controls_paused(const Controls& controls);
// controls_store_pack: replaces the pending pack (no command); the session loop takes it.
void controls_store_pack(Controls& controls, LanguagePair pack);

}  // namespace tavro::engine
