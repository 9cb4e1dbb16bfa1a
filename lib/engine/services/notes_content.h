// The live meeting notes as the engine reports them (Event::Notes and Event::FinalNotes). The meeting notes
// work owns how they are made; this is the record it hands out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavro::engine {

// NotesSummary: the running summary and the lines it covers.
struct NotesSummary {
  std::string text;
  std::optional<std::uint64_t> first_line;
  std::optional<std::uint64_t> last_line;

  friend bool operator==(const NotesSummary&, const NotesSummary&) = default;
};

// NotesItem: one topic, decision or action item, with the lines it comes from.
struct NotesItem {
  std::string text;
  std::vector<std::uint64_t> lines;
  std::optional<std::string> owner;  // action items: who does it
  std::optional<std::string> due;    // action items: by when

  friend bool operator==(const NotesItem&, const NotesItem&) = default;
};

// LiveNotes: the notes of a session so far.
struct LiveNotes {
  NotesSummary summary;
  std::vector<NotesItem> topics;
  std::vector<NotesItem> decisions;
  std::vector<NotesItem> actions;

  friend bool operator==(const LiveNotes&, const LiveNotes&) = default;
};

}  // namespace tavro::engine
