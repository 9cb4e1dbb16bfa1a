// Event: everything a running session tells the application, on the session's event channel.
//
// Each variant has a fixed number (its place in the list) and the JSON "kind" the engine host gives the
// object it makes of it; the payloads' members are named as in that object. Events are moved through the
// channel by value; the receiver owns what it receives. A send after the application dropped the session
// fails and the event is dropped without a report.
//
//   (void)events.send(Event{Event::Discard{.id = 7}});
//   event_number(event);      // 7
//   event_kind_name(event);   // "discard"
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/notice.h"
#include "engine/records/notes_content.h"
#include "engine/records/term_mention.h"
#include "engine/session_status.h"
#include "numguard/model.h"
#include "translate/glossary/jargon.h"

namespace tavro::engine {

// Lang: the two language codes a partial or draft is shown with.
struct Lang {
  std::string source;
  std::string target;

  friend bool operator==(const Lang&, const Lang&) = default;
};

// MaskUnit: what the masking of a draft counts; JSON "words" and "chars".
enum class MaskUnit : std::uint8_t { Words = 0, Chars = 1 };

// mask_unit_name: "words" or "chars".
std::string_view mask_unit_name(MaskUnit unit);

// Masking: the draft masking setting copied into each draft: how many units to hide, and which units.
struct Masking {
  std::uint32_t count = 0;  // 0: nothing is masked
  MaskUnit unit = MaskUnit::Words;

  friend bool operator==(const Masking&, const Masking&) = default;
};

// LineVia: how a finished line's translation was made when not plainly by the device; JSON "via".
enum class LineVia : std::uint8_t { Cloud = 0, Refined = 1, Fallback = 2, Retranslated = 3 };

// line_via_name: "cloud", "refined", "fallback" or "retranslated".
std::string_view line_via_name(LineVia via);

// AnswerOutcome: how a question over the meeting was answered; JSON "outcome".
struct AnswerOutcome {
  struct Found {
    std::string text;                  // the answer
    std::vector<std::uint64_t> lines;  // the ids of the lines it rests on, ascending
    std::vector<std::string> quotes;
    friend bool operator==(const Found&, const Found&) = default;
  };
  struct NotSaid {
    friend bool operator==(const NotSaid&, const NotSaid&) = default;
  };
  struct Withheld {
    std::string withheld_answer;
    std::vector<std::string> unsupported;  // the answer's words no grounding text holds
    friend bool operator==(const Withheld&, const Withheld&) = default;
  };
  struct NoLines {
    friend bool operator==(const NoLines&, const NoLines&) = default;
  };
  struct Unavailable {
    friend bool operator==(const Unavailable&, const Unavailable&) = default;
  };

  using Kind = std::variant<Found, NotSaid, Withheld, NoLines, Unavailable>;
  Kind value;

  friend bool operator==(const AnswerOutcome&, const AnswerOutcome&) = default;
};

// answer_outcome_name: "found", "not-said", "withheld", "no-lines" or "unavailable" (numbers 0 to 4).
std::string_view answer_outcome_name(const AnswerOutcome& outcome);

// NotRetranslatedReason: why a retranslation gave no line; JSON "reason".
enum class NotRetranslatedReason : std::uint8_t { NoStrongerModel = 0, Forgotten = 1, Same = 2, Failed = 3 };

// not_retranslated_reason_name: "no-stronger-model", "forgotten", "same" or "failed".
std::string_view not_retranslated_reason_name(NotRetranslatedReason reason);

struct Event {
  struct Status {  // 0, "state"
    SessionStatus status;
    friend bool operator==(const Status&, const Status&) = default;
  };
  struct Partial {  // 1, "partial": the line being spoken
    std::uint64_t id = 0;
    std::string source;
    std::string tail;
    std::optional<std::uint32_t> speaker;
    Lang lang;
    friend bool operator==(const Partial&, const Partial&) = default;
  };
  struct Draft {  // 2, "draft": a provisional translation of a line
    std::uint64_t id = 0;
    std::string source;
    std::string target;
    Masking masked;
    std::optional<std::uint32_t> speaker;
    Lang lang;
    std::optional<std::uint32_t> delay_ms;
    friend bool operator==(const Draft&, const Draft&) = default;
  };
  struct Line {  // 3, "line": a finished, translated line
    std::uint64_t id = 0;
    std::string source;
    std::string target;  // empty when the translation failed
    std::string lang;    // the id of the pack the line belongs to ("en-ko")
    Lang pair;           // that pack's two codes; both the line's own language when it has one
    numguard::NumberReport numbers;
    bool checked = false;
    bool untranslated = false;
    bool negation_flipped = false;
    std::optional<LineVia> via;
    float latency = 0;  // seconds from the line's capture to its translation
    std::optional<std::string> error;
    std::optional<std::uint32_t> speaker;  // none: no speaker known
    bool overlapping = false;
    std::optional<std::string> nuance;  // the idiom's remark
    std::optional<std::string> phrase;  // the idiom as the line said it
    std::optional<std::string> note;
    std::vector<std::string> unsure;    // the words the recognizer was not sure of
    std::vector<TermMention> glossary;  // names said whose rendering the translation is missing
    std::vector<translate::JargonHit> jargon;
    std::optional<std::string> brief;
    std::uint8_t refine = 0;  // the session's refinement mode: 1 the line goes to refinement, 3 the other
                              // mode, 0 none (the second pass may take it)
    bool aside = false;       // only a backchannel: left out of the checks, notes and refinement
    friend bool operator==(const Line&, const Line&) = default;
  };
  struct Also {  // 4, "also": an extra translation of a line into a listener's language
    std::uint64_t id = 0;
    std::string lang;
    std::string text;
    bool untranslated = false;
    numguard::NumberReport numbers;
    std::optional<std::string> error;
    friend bool operator==(const Also&, const Also&) = default;
  };
  struct SpeakerName {  // 5, "speaker-name"
    std::uint32_t speaker = 0;
    std::string name;
    std::uint64_t line = 0;
    friend bool operator==(const SpeakerName&, const SpeakerName&) = default;
  };
  struct LineSpeaker {
    std::uint64_t line = 0;
    std::uint32_t speaker = 0;
    friend bool operator==(const LineSpeaker&, const LineSpeaker&) = default;
  };
  struct Merge {
    std::uint32_t retired = 0;
    std::uint32_t kept = 0;
    friend bool operator==(const Merge&, const Merge&) = default;
  };
  struct Labelled {  // 6, "labelled": lines whose speaker labels changed, and the merges made
    std::vector<LineSpeaker> lines;
    std::vector<Merge> merged;
    friend bool operator==(const Labelled&, const Labelled&) = default;
  };
  struct Discard {  // 7, "discard": a line in progress ended without a final text
    std::uint64_t id = 0;
    friend bool operator==(const Discard&, const Discard&) = default;
  };
  struct Heard {  // 8, "heard": the audio span of a line, in seconds
    std::uint64_t id = 0;
    double from = 0;
    double to = 0;
    std::optional<bool> mark;
    friend bool operator==(const Heard&, const Heard&) = default;
  };
  struct Music {  // 9, "music"
    friend bool operator==(const Music&, const Music&) = default;
  };
  struct NameCalled {  // 10, "name-called"
    std::uint64_t line = 0;
    std::string name;
    bool addressed = false;
    friend bool operator==(const NameCalled&, const NameCalled&) = default;
  };
  struct RecallWithheld {  // a summary kept back: the model's answer and the words the span does not bear out
    std::string answer;
    std::vector<std::string> unsupported;
    friend bool operator==(const RecallWithheld&, const RecallWithheld&) = default;
  };
  struct Recall {  // 11, "recall": a summary of the recent span
    std::optional<std::uint64_t> first_line;
    std::optional<std::uint64_t> last_line;
    std::optional<std::string> summary;
    std::optional<RecallWithheld> withheld;  // set instead of `summary`
    friend bool operator==(const Recall&, const Recall&) = default;
  };
  struct Answer {  // 12, "answer"
    std::uint64_t id = 0;
    std::string question;
    AnswerOutcome outcome;
    friend bool operator==(const Answer&, const Answer&) = default;
  };
  struct Notes {  // 13, "notes"
    MeetingNotes notes;
    friend bool operator==(const Notes&, const Notes&) = default;
  };
  struct FinalNotes {  // 14, "notes" with "final": true, taken at the end of the session
    MeetingNotes notes;
    friend bool operator==(const FinalNotes&, const FinalNotes&) = default;
  };
  struct TranslatedText {  // a notes text and its translation
    std::string text;
    std::string translation;
    friend bool operator==(const TranslatedText&, const TranslatedText&) = default;
  };
  struct NotesTranslated {              // 15, "notes-translated"
    std::string language;               // of the translations
    std::string from;                   // of the notes
    std::vector<TranslatedText> texts;  // in notes order; texts given up are left out
    bool complete = false;
    friend bool operator==(const NotesTranslated&, const NotesTranslated&) = default;
  };
  struct SlideLine {
    std::string text;                        // the line as read
    std::optional<std::string> translation;  // none: not translated (yet, or given up)
    bool done = false;                       // tried: translated or given up
    friend bool operator==(const SlideLine&, const SlideLine&) = default;
  };
  struct Slide {           // 16, "slide": every line of the current slide with its translation so far
    std::string language;  // translated into
    std::string from;      // the slide's language
    std::vector<SlideLine> lines;
    bool complete = false;  // every line done, or the session takes no more slides
    friend bool operator==(const Slide&, const Slide&) = default;
  };
  struct Reply {  // 17, "reply"
    std::string written;
    std::optional<std::string> source;  // the reply in the meeting's language; none when it failed
    std::optional<std::string> error;
    friend bool operator==(const Reply&, const Reply&) = default;
  };
  struct NotRetranslated {  // 18, "not-retranslated"
    std::uint64_t id = 0;
    NotRetranslatedReason reason = NotRetranslatedReason::Same;
    std::optional<std::string> error;  // with Failed: the system's text
    friend bool operator==(const NotRetranslated&, const NotRetranslated&) = default;
  };
  struct Notice {  // 19, "notice"
    engine::Notice notice;
    friend bool operator==(const Notice&, const Notice&) = default;
  };
  struct TimingGate {
    std::uint32_t to_gate_ms = 0;
    std::uint32_t waited_ms = 0;
    std::uint32_t sent_ms = 0;
    std::uint32_t requests = 0;
    friend bool operator==(const TimingGate&, const TimingGate&) = default;
  };
  struct Timing {  // 20, "timing": where a line's time went; milliseconds saturate at 2^32 - 1
    std::uint64_t id = 0;
    std::uint32_t handed_ms = 0;
    std::uint32_t queued_ms = 0;
    std::optional<TimingGate> gate;
    bool ran = false;
    std::uint16_t own_finals = 0;
    std::uint16_t own_drafts = 0;
    std::uint16_t own_notes = 0;
    std::uint16_t other_finals = 0;
    std::uint16_t other_drafts = 0;
    std::uint16_t other_notes = 0;
    // The road apart: the end-of-speech wait (the last sample to the start of the final recognition) and the
    // recognition (to the hand-over to the worker), both none for a line without its start of recognition; the
    // translation (from its start to its result) and the publishing (from the result to the line's event).
    std::optional<std::uint32_t> end_wait_ms;
    std::optional<std::uint32_t> recognized_ms;
    std::uint32_t translated_ms = 0;
    std::uint32_t published_ms = 0;
    friend bool operator==(const Timing&, const Timing&) = default;
  };

  using Kind =
      std::variant<Status, Partial, Draft, Line, Also, SpeakerName, Labelled, Discard, Heard, Music, NameCalled, Recall,
                   Answer, Notes, FinalNotes, NotesTranslated, Slide, Reply, NotRetranslated, Notice, Timing>;
  Kind value;

  // One constructor per kind, implicit on purpose, and the copies, moves and comparison: all defined in
  // event.cpp, so that the variant's machinery for 21 kinds is compiled there once and not in every file that
  // makes, copies or compares an event.
  Event() = default;
  Event(Kind kind);
  Event(Status kind);
  Event(Partial kind);
  Event(Draft kind);
  Event(Line kind);
  Event(Also kind);
  Event(SpeakerName kind);
  Event(Labelled kind);
  Event(Discard kind);
  Event(Heard kind);
  Event(Music kind);
  Event(NameCalled kind);
  Event(Recall kind);
  Event(Answer kind);
  Event(Notes kind);
  Event(FinalNotes kind);
  Event(NotesTranslated kind);
  Event(Slide kind);
  Event(Reply kind);
  Event(NotRetranslated kind);
  Event(Notice kind);
  Event(Timing kind);
  Event(const Event&);
  Event(Event&&) noexcept;
  Event& operator=(const Event&);
  Event& operator=(Event&&) noexcept;
  ~Event();

  friend bool operator==(const Event&, const Event&);
};

// event_number: the variant's fixed number, 0 (Status) to 20 (Timing).
std::size_t event_number(const Event& event);

// event_kind_name: the JSON "kind" of the event: "state", "partial", "draft", "line", "also", "speaker-name",
// "labelled", "discard", "heard", "music", "name-called", "recall", "answer", "notes" (also for FinalNotes),
// "notes-translated", "slide", "reply", "not-retranslated", "notice" or "timing".
std::string_view event_kind_name(const Event& event);

// status_event / notice_event: an event carrying the status / the notice.
Event status_event(SessionStatus status);
Event notice_event(engine::Notice notice);

// session_failure: Event::Status with SessionStatus::Failed {code "engine", error `text`}.
Event session_failure(std::string text);

}  // namespace tavro::engine
