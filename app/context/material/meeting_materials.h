// MeetingMaterials: what the user told the program about the meeting at hand: the terms of pasted material,
// the corrections of misheard terms and the calendar event last opened. One record of AppState's features, in memory
// only; its commands and rules are the meeting context's ("context/material/material.h").
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/records/guarded.h"
#include "translate/glossary/glossary_entry.h"

namespace tavro::app::context {

// EventStart: a calendar event's start as the file writes it; no time zone is applied.
struct EventStart {
  std::string date;                 // "2024-01-15"
  std::optional<std::string> time;  // "09:30"; none for an all-day start
  bool utc = false;                 // the file wrote the time in UTC (a final Z)

  friend bool operator==(const EventStart&, const EventStart&) = default;
};

// MaterialEvent: the calendar event last opened, as the meeting uses it.
struct MaterialEvent {
  std::string title;                              // may be empty
  std::optional<EventStart> start;                // none when the file's start was unreadable
  std::vector<std::string> attendees;             // the people's names in the reader's order
  std::vector<std::string> terms;                 // the terms shown to the user
  std::vector<translate::GlossaryEntry> entries;  // what the event gives a session
};

struct MeetingMaterials {
  std::vector<translate::GlossaryEntry> terms;      // of the text last pasted, in the order found
  std::vector<translate::GlossaryEntry> corrected;  // this meeting's corrections, the latest first
  std::optional<MaterialEvent> event;               // the calendar event last opened
  std::set<std::string> dismissed;                  // lower-cased terms the user put off among the suggestions
};

// MaterialsSlot: this App's MeetingMaterials behind its lock.
struct MaterialsSlot : core::Guarded<MeetingMaterials> {};

}  // namespace tavro::app::context
