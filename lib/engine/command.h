// Command: what goes into a session's worker (the translation worker, or the caption worker in sessions that
// do not translate) on the session's one command channel.
//
// The application's Controls ("engine/controls.h") send the steering commands; the session loop, model
// loading and the listening thread send the ones that describe recognized speech. Each variant has a fixed
// number (its place in the list) that the worker's waits and the other subsystems match on. Commands are
// moved by value; a send whose worker is gone hands the command back and the sender drops it.
//
//   (void)commands.send(Command{Command::Retranslate{.line = 42}});
//   command_number(command);   // 18
//   is_quiet(command);         // false: a long model call gives way to it
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/records/language_pair.h"
#include "engine/records/session_translator.h"
#include "translate/glossary/glossary_entry.h"
#include "translate/glossary/glossary_pack.h"

namespace tavro::engine {

// Instant: a capture or send time as whole seconds and nanoseconds of the session's clock.
struct Instant {
  std::uint64_t seconds = 0;
  std::uint32_t nanos = 0;

  friend bool operator==(const Instant&, const Instant&) = default;
};

// FinishedLine: the record of one finished line, handed from the session loop to the worker.
struct FinishedLine {
  std::string text;
  std::vector<std::string> unsure;       // words the recognizer was not sure of
  std::optional<std::uint32_t> speaker;  // a speaker fixed for the line (1-based)
  Instant captured;                      // when its last word was captured
  Instant sent;                          // when the session loop sent it
  double from = 0;                       // seconds of session audio
  double to = 0;
  std::optional<bool> heard;  // the heard mark
  std::uint64_t line_id = 0;
  std::optional<std::string> language;  // the language recognized
  std::optional<std::string> pair;      // five-character code of the language pair serving it
  bool main_pair = false;               // the line belongs to the pair the other way round
  bool overlap = false;
  // recognizing: when the session loop began its final recognition, the end of speech waited out; none for a
  // line it sent later than that (held or checked first) or did not recognize itself.
  std::optional<Instant> recognizing;

  friend bool operator==(const FinishedLine&, const FinishedLine&) = default;
};

struct Command {
  struct TranslatorReady {  // 0: the loaded translator; start using it
    std::unique_ptr<SessionTranslator> translator;
  };
  struct Partial {  // 1: the partial text of the line being spoken, for a draft
    std::string text;
    std::optional<std::uint32_t> speaker;
    std::optional<Instant> captured;  // capture instant of its last word
    std::uint64_t line_id = 0;
    float heard_seconds = 0;  // audio heard so far for the line
  };
  struct Line {  // 2: translate and publish this line
    FinishedLine line;
  };
  struct Retract {  // 3: the partial with this number ended without a final text
    std::uint64_t line_id = 0;
  };
  struct LineDraft {  // 4: the line in progress; no text clears it
    std::uint64_t line_id = 0;
    std::optional<std::string> text;
  };
  struct GlossaryText {  // 5: the first glossary text (also kept in the ContextStore)
    std::string text;
  };
  struct SecondGlossaryText {  // 6
    std::string text;
  };
  struct Condensed {  // 7: condensed drafts on or off
    bool on = false;
  };
  struct Material {  // 8: the meeting material's terms (also kept in the ContextStore)
    std::vector<translate::GlossaryEntry> terms;
  };
  struct SlideTerms {  // 9: terms read from the screen (also kept in the ContextStore)
    std::vector<translate::GlossaryEntry> terms;
  };
  struct ScreenText {  // 10: the screen's text, for slide translation
    std::string text;
  };
  struct NameSpeaker {  // 11: no name clears the speaker's name; an empty text sets an empty one
    std::uint32_t speaker = 0;
    std::optional<std::string> name;
  };
  struct ParticipantNames {  // 12
    std::vector<std::string> names;
  };
  struct GlossaryFiles {  // 13: the glossary packs read from the glossaries folder; may be empty
    std::vector<translate::GlossaryPack> packs;
  };
  struct Recall {  // 14: summarise the recent span
    std::chrono::seconds span{0};
  };
  struct Ask {  // 15
    std::string text;
    std::uint64_t question_id = 0;
  };
  struct Reply {  // 16
    std::string text;
  };
  struct SpeakToType {  // 17
    std::vector<std::uint64_t> lines;
    bool style = false;
  };
  struct Retranslate {  // 18: with the stronger model
    std::uint64_t line = 0;
  };
  struct RetranslateText {  // 19: in the language the line was really spoken in
    std::uint64_t line = 0;
    std::string language;  // that language's code ("ja"), as a page sent it
  };
  struct Consent {  // 20
    bool voices = false;
    bool names = false;
  };
  struct Finish {};            // 21: begin the graceful end
  struct RecognitionEnded {};  // 22: recognition has stopped; finish the remaining lines
  struct ExtendFinish {};      // 23: more finishing work is on its way: wait longer
  struct NoSkip {              // 24
    bool on = false;
  };
  struct ListenerPacks {  // 25: the listeners' language pairs
    std::vector<LanguagePair> packs;
  };
  struct LanguagesSwapped {  // 26
    std::unique_ptr<LanguagePair> pack;
    bool swapped = false;
  };
  struct NotesTranslation {  // 27: translation of the notes on or off
    bool on = false;
  };
  struct TakeNotes {};  // 28: produce a notes update now
  struct Keywords {     // 29: the meeting's alert words (the settings' keywords); none while viewing
    std::vector<std::string> words;
  };

  using Kind =
      std::variant<TranslatorReady, Partial, Line, Retract, LineDraft, GlossaryText, SecondGlossaryText, Condensed,
                   Material, SlideTerms, ScreenText, NameSpeaker, ParticipantNames, GlossaryFiles, Recall, Ask, Reply,
                   SpeakToType, Retranslate, RetranslateText, Consent, Finish, RecognitionEnded, ExtendFinish, NoSkip,
                   ListenerPacks, LanguagesSwapped, NotesTranslation, TakeNotes, Keywords>;
  Kind value;

  // One constructor per kind, implicit on purpose, and the moves: all defined in command.cpp, so that the
  // variant's machinery for 30 kinds is compiled there once and not in every file that sends a command.
  Command() = default;
  Command(Kind kind);
  Command(TranslatorReady kind);
  Command(Partial kind);
  Command(Line kind);
  Command(Retract kind);
  Command(LineDraft kind);
  Command(GlossaryText kind);
  Command(SecondGlossaryText kind);
  Command(Condensed kind);
  Command(Material kind);
  Command(SlideTerms kind);
  Command(ScreenText kind);
  Command(NameSpeaker kind);
  Command(ParticipantNames kind);
  Command(GlossaryFiles kind);
  Command(Recall kind);
  Command(Ask kind);
  Command(Reply kind);
  Command(SpeakToType kind);
  Command(Retranslate kind);
  Command(RetranslateText kind);
  Command(Consent kind);
  Command(Finish kind);
  Command(RecognitionEnded kind);
  Command(ExtendFinish kind);
  Command(NoSkip kind);
  Command(ListenerPacks kind);
  Command(LanguagesSwapped kind);
  Command(NotesTranslation kind);
  Command(TakeNotes kind);
  Command(Keywords kind);
  Command(Command&&) noexcept;
  Command& operator=(Command&&) noexcept;
  ~Command();

  // is: whether the command is a T.
  template <class T>
  bool is() const {
    return std::holds_alternative<T>(value);
  }
};

// command_number: the variant's fixed number, 0 (TranslatorReady) to 29 (Keywords).
std::size_t command_number(const Command& command);

// command_name: the variant's name, e.g. "GlossaryText", for diagnostics.
std::string_view command_name(const Command& command);

// is_quiet: the commands that change settings or context and never need the model at once: GlossaryText,
// SecondGlossaryText, SlideTerms, ScreenText, NameSpeaker, ParticipantNames, GlossaryFiles, Consent, NoSkip,
// ListenerPacks, NotesTranslation and Keywords (numbers 5, 6, 9 to 13, 20, 24, 25, 27, 29).
bool is_quiet(const Command& command);

// is_line_work: Line, Retract, and a LineDraft that carries a text.
bool is_line_work(const Command& command);

}  // namespace tavro::engine
