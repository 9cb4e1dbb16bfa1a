/*
 * Gives events and the enums they carry their names and numbers, and builds events from their
 * payloads. Apart from the two mask units, a name is read from a table by position: an enum's
 * numeric value, or the index of the alternative a variant holds. The order of those enums and
 * variants and the order of the tables here must therefore change together. The builders at the
 * end wrap a status, a notice or a failure text, moving it into the payload whose type selects the
 * matching alternative.
 */
#include "engine/event.h"

#include <array>
#include <utility>

namespace tavro::engine {

std::string_view mask_unit_name(MaskUnit unit) { return unit == MaskUnit::Words ? "words" : "chars"; }

std::string_view line_via_name(LineVia via) {
  static constexpr std::array<std::string_view, 4> kNames = {"cloud", "refined", "fallback", "retranslated"};
  // The cast gives the index, so the table follows the enumerators' values: LineVia::Refined is 1
  // and reads "refined". A value beyond 3 has no entry, so a new enumerator needs its name added
  // here.
  return kNames[static_cast<std::size_t>(via)];
}

std::string_view answer_outcome_name(const AnswerOutcome& outcome) {
  // Sizing the table by the variant makes a surplus name a compile error, but a missing one
  // compiles and leaves an empty name at the end. A new alternative needs its name at the same
  // position.
  static constexpr std::array<std::string_view, std::variant_size_v<AnswerOutcome::Kind>> kNames = {
      "found", "not-said", "withheld", "no-lines", "unavailable"};
  return kNames[outcome.value.index()];
}

std::string_view not_retranslated_reason_name(NotRetranslatedReason reason) {
  static constexpr std::array<std::string_view, 4> kNames = {"no-stronger-model", "forgotten", "same", "failed"};
  return kNames[static_cast<std::size_t>(reason)];
}

// Keeps whichever alternative the ready variant holds, while the constructors below pick it from
// the payload's type. Notes and FinalNotes have the same member but are separate types, so they
// land at 13 and 14.
Event::Event(Kind kind) : value(std::move(kind)) {}
Event::Event(Status kind) : value(std::move(kind)) {}
Event::Event(Partial kind) : value(std::move(kind)) {}
Event::Event(Draft kind) : value(std::move(kind)) {}
Event::Event(Line kind) : value(std::move(kind)) {}
Event::Event(Also kind) : value(std::move(kind)) {}
Event::Event(SpeakerName kind) : value(std::move(kind)) {}
Event::Event(Labelled kind) : value(std::move(kind)) {}
Event::Event(Discard kind) : value(std::move(kind)) {}
Event::Event(Heard kind) : value(std::move(kind)) {}
Event::Event(Music kind) : value(std::move(kind)) {}
Event::Event(NameCalled kind) : value(std::move(kind)) {}
Event::Event(Recall kind) : value(std::move(kind)) {}
Event::Event(Answer kind) : value(std::move(kind)) {}
Event::Event(Notes kind) : value(std::move(kind)) {}
Event::Event(FinalNotes kind) : value(std::move(kind)) {}
Event::Event(NotesTranslated kind) : value(std::move(kind)) {}
Event::Event(Slide kind) : value(std::move(kind)) {}
Event::Event(Reply kind) : value(std::move(kind)) {}
Event::Event(NotRetranslated kind) : value(std::move(kind)) {}
Event::Event(Notice kind) : value(std::move(kind)) {}
Event::Event(Timing kind) : value(std::move(kind)) {}
Event::Event(const Event&) = default;
// noexcept lets a growing std::vector of events move its elements instead of copying them.
Event::Event(Event&&) noexcept = default;
Event& Event::operator=(const Event&) = default;
Event& Event::operator=(Event&&) noexcept = default;
Event::~Event() = default;
// Equal means the same alternative and equal payloads, so Notes and FinalNotes with the same
// content differ.
bool operator==(const Event&, const Event&) = default;

// The number is the position in Event::Kind, so inserting a kind anywhere but at the end renumbers
// those after it.
std::size_t event_number(const Event& event) { return event.value.index(); }

std::string_view event_kind_name(const Event& event) {
  // Entries 13 and 14 are both "notes", so the name alone does not tell Notes from FinalNotes;
  // event_number does.
  static constexpr std::array<std::string_view, std::variant_size_v<Event::Kind>> kNames = {"state",
                                                                                            "partial",
                                                                                            "draft",
                                                                                            "line",
                                                                                            "also",
                                                                                            "speaker-name",
                                                                                            "labelled",
                                                                                            "discard",
                                                                                            "heard",
                                                                                            "music",
                                                                                            "name-called",
                                                                                            "recall",
                                                                                            "answer",
                                                                                            "notes",
                                                                                            "notes",
                                                                                            "notes-translated",
                                                                                            "slide",
                                                                                            "reply",
                                                                                            "not-retranslated",
                                                                                            "notice",
                                                                                            "timing"};
  return kNames[event.value.index()];
}

Event status_event(SessionStatus status) { return Event{Event::Status{std::move(status)}}; }

Event notice_event(engine::Notice notice) { return Event{Event::Notice{std::move(notice)}}; }

Event session_failure(std::string text) {
  // The Failed value converts to the SessionStatus that status_event takes. The code is copied
  // into a string the event owns.
  return status_event(SessionStatus::Failed{.code = std::string(kEngineFailureCode), .error = std::move(text)});
}

}  // namespace tavro::engine
