// What the session start-up uses of the live meeting notes work: the input of the notes thread
// ("tavro-notes"), the pace constants its two bodies run with, and the body itself. The notes work owns the
// notes; this is the least of it the start-up needs.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "base/channel.h"
#include "base/clock.h"
#include "engine/event.h"
#include "engine/records/language_pair.h"
#include "engine/session_config.h"
#include "engine/shared_values.h"

namespace tavro::engine {

// NotesInput: a message to the notes thread, one type for its one link: the worker of the session (the
// caption worker or the translation worker) is its only sender.
struct NotesInput {
  struct GlossaryText {  // first on a new link, and again whenever the session's glossary text changes
    std::string text;    // may be empty; the notes prompt carries it under the pack's names-and-terms label
    friend bool operator==(const GlossaryText&, const GlossaryText&) = default;
  };
  struct UpdateNow {  // notes were asked for while the thread runs: update them now
    friend bool operator==(const UpdateNow&, const UpdateNow&) = default;
  };
  struct Stop {  // the session stops: make the final notes
    friend bool operator==(const Stop&, const Stop&) = default;
  };
  struct NotesItem {                          // one finished line of the meeting
    std::string source;                       // as heard
    std::string target;                       // in the reader's language; may equal the source
    std::optional<std::string> speaker_name;  // the name shown for a known speaker ("Speaker 2" without one)
    std::uint64_t id = 0;                     // increasing over the meeting
    friend bool operator==(const NotesItem&, const NotesItem&) = default;
  };
  std::variant<GlossaryText, UpdateNow, Stop, NotesItem> message;

  friend bool operator==(const NotesInput&, const NotesInput&) = default;
};

// NotesPace: how a notes thread asks the model.
struct NotesPace {
  std::uint32_t lines_per_request = 24;      // new lines per notes request
  std::int32_t answer_tokens = 700;          // the answer limit of each request
  std::optional<base::Duration> wait_limit;  // none: no limit
  bool cancellable = false;                  // the cancellable body

  friend bool operator==(const NotesPace&, const NotesPace&) = default;
};

// The two bodies' paces: the plain body, and the cancellable one started at once by translating sessions.
inline const NotesPace kNotesPace{
    .lines_per_request = 24, .answer_tokens = 700, .wait_limit = std::nullopt, .cancellable = false};
inline const NotesPace kNotesPaceCancellable{
    .lines_per_request = 8, .answer_tokens = 256, .wait_limit = std::chrono::seconds(15), .cancellable = true};

// NotesThreadInputs: what "tavro-notes" owns.
struct NotesThreadInputs {
  SessionConfig config;
  LanguagePair pack;
  base::Receiver<NotesInput> input;
  base::Sender<Event> events;
  SharedFlag stop;
  NotesPace pace;
};

class Notes {
 public:
  virtual ~Notes() = default;

  // notes_thread_main: runs until the stop flag rises or every sender of `input` is gone; nothing is busy
  // for it (its busy test always answers no).
  virtual void notes_thread_main(NotesThreadInputs inputs) = 0;
};

}  // namespace tavro::engine
