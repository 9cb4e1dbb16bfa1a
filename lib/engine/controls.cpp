/*
 * Turns each steering call into a message or a shared write, and returns without a result.
 * Commands go through one helper to the worker's channel, and speaker requests go through another
 * that tolerates a session without a speakers thread. Where a call both writes shared state and
 * sends, the write comes first, so whoever receives the command can already find the new value.
 * Taking notes is the one call that picks its destination at run time, under a lock it shares with
 * the route's owner.
 */
#include "engine/controls.h"

#include <utility>

namespace tavro::engine {
namespace {

// send: a worker that is gone hands the command back; it is dropped here.
void send(Controls& controls, Command command) { (void)controls.commands.send(std::move(command)); }

// An empty `speaker_requests` means no speakers thread, and the request is dropped just as one to
// an ended thread is.
void send_speakers(Controls& controls, SpeakerRequest request) {
  if (controls.speaker_requests) (void)controls.speaker_requests->send(std::move(request));
}

}  // namespace

void controls_glossary_text_if_live(std::optional<Controls>& live, std::string_view text) {
  if (live) controls_set_glossary_text(*live, text);
}

// Unlike the first glossary text, this one never enters the context store; it travels in the
// command alone.
void controls_second_glossary_text(std::optional<Controls>& live, std::string_view text) {
  if (live) send(*live, Command::SecondGlossaryText{std::string(text)});
}

// `text` is only a view into the caller's memory, so the store and the command each get a string
// of their own. A Controls without a store still sends the command.
void controls_set_glossary_text(Controls& controls, std::string_view text) {
  if (controls.store) controls.store->set_glossary_text(std::string(text));
  send(controls, Command::GlossaryText{std::string(text)});
}

void controls_set_condensed(Controls& controls, bool on) { send(controls, Command::Condensed{on}); }

void controls_set_material(Controls& controls, const std::vector<translate::GlossaryEntry>& terms) {
  if (controls.store) controls.store->set_material(terms);
  send(controls, Command::Material{terms});
}

void controls_set_slide_terms(Controls& controls, const std::vector<translate::GlossaryEntry>& terms) {
  if (controls.store) controls.store->set_slide_terms(terms);
  send(controls, Command::SlideTerms{terms});
}

void controls_screen_text(Controls& controls, std::string_view text) {
  send(controls, Command::ScreenText{std::string(text)});
}

void controls_name_speaker(Controls& controls, std::uint32_t speaker, std::optional<std::string> name) {
  send(controls, Command::NameSpeaker{speaker, std::move(name)});
}

void controls_set_participant_names(Controls& controls, const std::vector<std::string>& names) {
  send(controls, Command::ParticipantNames{names});
}

void controls_send_keywords(Controls& controls, const std::vector<std::string>& words) {
  send(controls, Command::Keywords{words});
}

void controls_set_glossary_files(Controls& controls, const std::vector<translate::GlossaryPack>& packs) {
  send(controls, Command::GlossaryFiles{packs});
}

// The span is passed on unclamped: 45 becomes a span of 45 seconds, and 0 would become an empty
// one.
void controls_recall(Controls& controls, std::uint32_t seconds) {
  send(controls, Command::Recall{std::chrono::seconds(seconds)});
}

void controls_ask(Controls& controls, std::uint64_t question_id, std::string_view text) {
  // The command's fields run text first, id second, the reverse of this function's parameters.
  send(controls, Command::Ask{std::string(text), question_id});
}

void controls_reply(Controls& controls, std::string_view text) { send(controls, Command::Reply{std::string(text)}); }

void controls_speak_to_type(Controls& controls, bool style, const std::vector<std::uint64_t>& lines) {
  // Here too the field order differs from the parameters: the lines come before `style`.
  send(controls, Command::SpeakToType{lines, style});
}

void controls_retranslate(Controls& controls, std::uint64_t line) { send(controls, Command::Retranslate{line}); }

void controls_retranslate_text(Controls& controls, std::uint64_t line, std::string_view language) {
  send(controls, Command::RetranslateText{line, std::string(language)});
}

void controls_set_consent(Controls& controls, bool voices, bool names) {
  send_speakers(controls, SpeakerRequest{SpeakerRequest::Consent{voices, names}});
  send(controls, Command::Consent{voices, names});
}

void controls_finish(Controls& controls) {
  // Raised first, so that by the time the worker receives Finish the flag is already set for any
  // thread that looks at it.
  raise_flag(controls.finishing);
  send(controls, Command::Finish{});
}

void controls_set_listener_packs(Controls& controls, const std::vector<LanguagePair>& packs) {
  send(controls, Command::ListenerPacks{packs});
}

void controls_set_notes_translation(Controls& controls, bool on) { send(controls, Command::NotesTranslation{on}); }

void controls_take_notes(Controls& controls) {
  if (controls.worker_takes_notes) {
    send(controls, Command::TakeNotes{});
    return;
  }
  // The translation worker takes no action on TakeNotes: the request goes to the notes work, or is answered.
  std::shared_ptr<NotesRoute> route = controls.notes.lock();
  // A successful lock() also keeps the route alive until this call returns, even if the worker
  // lets go of it meanwhile.
  if (!route) return;
  // Declared after `route`, so the mutex is unlocked before the shared pointer that may be its
  // last owner is released.
  std::lock_guard lock(route->mutex);
  if (route->kept_by_worker) return;
  // A failed send means the notes thread has ended; that case and an empty `input` both fall
  // through to the notice, so the request still gets an answer.
  if (route->input && route->input->send(NotesInput{NotesInput::UpdateNow{}})) return;
  (void)route->events.send(notice_event(Notice::NotesUnavailable{.reason = std::string(kNotesUnavailableReason)}));
}

void controls_merge_speakers(Controls& controls, std::uint32_t retired, std::uint32_t kept) {
  // Merging 4 into 4 would retire the very number that is to be kept, so it stops here.
  if (retired == kept) return;
  send_speakers(controls, SpeakerRequest{SpeakerRequest::Merge{retired, kept}});
}

void controls_set_viewing(Controls& controls, bool viewing) { store_flag(controls.viewing, viewing); }

void controls_set_paused(Controls& controls, bool paused) { store_flag(controls.paused, paused); }

bool controls_paused(const Controls& controls) { return flag_is_set(controls.paused); }

// The slot holds one pair: storing ja-en and then ko-en before the loop looks leaves only ko-en to
// be taken.
void controls_store_pack(Controls& controls, LanguagePair pack) {
  if (controls.pack_slot) controls.pack_slot->store(std::move(pack));
}

}  // namespace tavro::engine
