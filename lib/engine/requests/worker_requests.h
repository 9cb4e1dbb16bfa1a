// The translation worker's answers to the application's requests (recall, ask, reply, speak-to-type,
// retranslate, retranslate a corrected text, screen text), the idle units that answer a pending question and
// retranslate the lines whose request failed into a restart, and the final notes of a session that winds
// down. Each takes what it needs of the worker; the model work itself is the meeting work's (RequestModel,
// Retranslation, Slides, NotesWork).
//
//   // a request message, as it arrives (a failed send is ignored):
//   recall_request(recall.span, stores.recent_lines, clock.now(), translator, model, glossary_text, events);
//
//   // an idle unit (a false answer ends the loop: the application is gone):
//   if (!answer_pending_question(question, inputs, events)) return end_loop();
//
// Everything runs on the worker thread; the model calls block it until they answer.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/channel.h"
#include "base/clock.h"
#include "engine/event.h"
#include "engine/notes/notes_keeper.h"
#include "engine/publish/line_publish.h"
#include "engine/records/session_translator.h"
#include "engine/services/notes.h"
#include "engine/services/request_model.h"
#include "engine/services/retranslation.h"
#include "engine/shared_values.h"
#include "engine/translation_restart/translation_health.h"

namespace tavro::engine {

// kQuestionChars: how much of a question is kept. kReplyLines: the recent lines a reply is given.
inline constexpr std::size_t kQuestionChars = 300;
inline constexpr std::size_t kReplyLines = 4;
// kAfterRestartTokens: the answer limit of a retranslation after a restart.
inline constexpr std::int32_t kAfterRestartTokens = 300;
// The refusals of requests that need the model when it cannot serve them.
inline constexpr std::string_view kModelLoadingText = "the translation model is still loading";

// line_excerpt: the question, invalid UTF-8 repaired, trimmed of white space and cut to its first 300
// characters (never inside one); tries 0.
QuestionExcerpt line_excerpt(std::uint64_t question_id, std::string_view text);

// recall_request: sends Event::Recall for the recent lines finished within `span` before `now`
// (recent_lines_within): their first and last numbers (none without lines) and, with a translator and some
// text, the model's summary of their line_pair_text, one line each — withheld (no summary; the answer and its
// unsupported words in `withheld`) when it uses words that their line_texts and the glossary text do not
// support. A failed or empty answer gives no summary.
void recall_request(std::chrono::seconds span, const std::deque<RecentLine>& recent, base::SteadyTime now,
                    SessionTranslator* translator, RequestModel& model, std::string_view glossary_text,
                    base::Sender<Event>& events);

// ask_request: with a translator the question's excerpt goes into `slot` (replacing one there) for an idle
// turn; without one, Event::Answer with Unavailable and the excerpt is sent at once.
void ask_request(std::uint64_t question_id, std::string_view text, SessionTranslator* translator,
                 std::optional<QuestionExcerpt>& slot, base::Sender<Event>& events);

// reply_request: sends Event::Reply with the user's `text` (`written`) and the reply (`source`) made from the
// sources of the last 4 recent lines (last_line_sources) joined with spaces; on failure no reply and the error's text,
// without a translator "the translation model is still loading".
void reply_request(std::string_view text, const std::deque<RecentLine>& recent, SessionTranslator* translator,
                   RequestModel& model, base::Sender<Event>& events);

// speak_to_type_request: stores the style flag in `style` (and in the translator, when there is one), then
// retranslates `lines` with the translator, or answers each as unavailable without one.
void speak_to_type_request(std::span<const std::uint64_t> lines, bool style_flag, bool& style,
                           SessionTranslator* translator, RequestModel& model, Retranslation& retranslation,
                           std::string_view glossary_text);

// retranslate_request: starts the stronger model's retranslation thread for `line_id`.
void retranslate_request(std::uint64_t line_id, SessionTranslator* translator, Retranslation& retranslation,
                         std::string_view glossary_text);

// screen_text_request: gives the text to the slide state; with a translator, sends a finished slide when one
// is ready.
void screen_text_request(std::string text, SessionTranslator* translator, Slides& slides, base::Sender<Event>& events);

// QuestionInputs: what answering the pending question reads of the worker.
struct QuestionInputs {
  SessionTranslator& translator;
  const RestartSlot& restart;
  RequestModel& model;
  const NotesWork* notes = nullptr;    // null: the session keeps no notes (empty notes are given)
  std::span<const MeetingLine> lines;  // every published line, oldest first
  std::string_view glossary_text;
  const SharedFlag& stop;
  std::function<bool()> work_waiting;  // a finished line or draft work waits in the inbox
};

// answer_pending_question: the pending-question idle unit. With a question in `slot` and a healthy engine, it
// is taken out and answered; its stop test answers stop when the session stops and, on its first
// kAskYieldingTries tries, while `work_waiting`. Stopped: the question goes back into the slot with one more
// try. Failed: Unavailable, unless the session stops (nothing is sent). Any other outcome is sent once. While
// a failure is kept it is answered Unavailable at once; while a restart runs it stays in the slot. False when
// the answer could not be sent.
bool answer_pending_question(std::optional<QuestionExcerpt>& slot, const QuestionInputs& inputs,
                             base::Sender<Event>& events);

// retranslate_after_restart: the idle unit that retranslates one line whose request failed into a restart,
// the newest first: pops it from `later`, asks the model for the line with its context (300 tokens at most)
// and publishes an answer that passes the check. An unknown line or a refused answer is dropped. False when
// the published line was not delivered.
bool retranslate_after_restart(std::vector<std::uint64_t>& later, SessionTranslator& translator, RequestModel& model,
                               Retranslation& retranslation, const translate::LanguagePack& pack,
                               std::string_view term_text, base::Sender<Event>& events);

// FinalNotesInputs: what the final notes read of the worker.
struct FinalNotesInputs {
  bool viewing = false;
  std::optional<base::Sender<NotesInput>>* notes_thread = nullptr;  // the notes thread's sender, when it runs
  NotesWork* notes = nullptr;                                       // null when the session keeps no notes
  bool notes_on = false;                                            // PaceState's notes switch
  bool notes_translation = false;                                   // the NotesTranslation switch
  SessionTranslator* translator = nullptr;
  const RestartSlot* restart = nullptr;
  std::string_view glossary_text;
  std::string_view second_glossary_text;
  std::optional<base::SteadyTime> deadline;  // 24 s after Finish
  base::SteadyTime now{};
  const base::Clock* clock = nullptr;  // what the update's deadline is read on; null: the system clock
};

// send_final_notes: once the line queue is empty while winding down. With the notes thread running and not
// viewing, it is sent Stop so that it makes the final notes itself, and nothing is sent here (a thread that is
// gone leaves them to this worker).
// Otherwise the notes (one last update when the notes are on, not viewing and the engine healthy; the notes
// as they are when viewing is off; else empty notes), their translation when it is on and no failure is kept,
// a translated copy when one is ready, and Event::FinalNotes. `wind_down` is switched off in every case.
// False when FinalNotes could not be sent.
bool send_final_notes(FinalNotesInputs inputs, bool& wind_down, base::Sender<Event>& events);

}  // namespace tavro::engine
