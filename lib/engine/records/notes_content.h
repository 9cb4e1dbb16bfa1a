// The live meeting notes as the engine reports them (Event::Notes and Event::FinalNotes): topics with the line
// each begins at, decisions and action items with the lines they come from, and the running summary. The
// thread that keeps the notes owns how they are made ("engine/notes/"); every other thread and the
// application get copies of this record; the lines the notes are made from (`MeetingLine`, `NotesLine`) are
// here too, for the request model that hands them on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"

namespace tavro::engine {

// NotesTopic: a topic and the id of the line where it begins.
struct NotesTopic {
  std::string title;
  std::uint64_t line = 0;

  friend bool operator==(const NotesTopic&, const NotesTopic&) = default;
};

// NotesDecision: a decision, the topic it falls under (an index into `topics`; none before the first topic)
// and the ids of the lines it comes from, ascending, no repeats.
struct NotesDecision {
  std::optional<std::size_t> topic;
  std::string text;
  std::vector<std::uint64_t> lines;

  friend bool operator==(const NotesDecision&, const NotesDecision&) = default;
};

// NotesAction: an action item, like a decision, with who does it and by when.
struct NotesAction {
  std::optional<std::size_t> topic;
  std::string task;
  std::vector<std::uint64_t> lines;
  std::optional<std::string> owner;
  std::optional<std::string> due;

  friend bool operator==(const NotesAction&, const NotesAction&) = default;
};

// NotesSummary: the running summary and the ids of the first and last line it covers.
struct NotesSummary {
  std::string text;
  std::uint64_t first_line = 0;
  std::uint64_t last_line = 0;

  friend bool operator==(const NotesSummary&, const NotesSummary&) = default;
};

// MeetingNotes: the notes of a meeting so far; items in the order they were accepted.
struct MeetingNotes {
  std::vector<NotesTopic> topics;
  std::vector<NotesDecision> decisions;
  std::vector<NotesAction> actions;
  std::optional<NotesSummary> summary;

  friend bool operator==(const MeetingNotes&, const MeetingNotes&) = default;
};

// MeetingLine: one finished line of the meeting; the model sees its id as "[id]".
struct MeetingLine {
  std::string heard;                   // as said, in the spoken language
  std::string translation;             // may be empty or equal to `heard`
  std::optional<std::string> speaker;  // the speaker's name or label
  std::uint64_t id = 0;                // later lines have larger ids

  friend bool operator==(const MeetingLine&, const MeetingLine&) = default;
};

// NotesLine: a line as the translation worker hands it to the notes.
struct NotesLine {
  std::uint64_t id = 0;
  std::string text;
  std::string translation;
  std::optional<std::string> speaker_name;  // none: no speaker known
  bool opens_topic = false;                 // the text holds one of the pack's topic-change cues
  base::SteadyTime at{};

  friend bool operator==(const NotesLine&, const NotesLine&) = default;
};

}  // namespace tavro::engine
