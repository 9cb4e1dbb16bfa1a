// Publishing a finished line: once per line, after its translation (or the text that stands for a failure),
// the worker runs the rule-based passes over the line (aside, negation, idioms, missing term renderings,
// jargon, names called), settles who spoke it, keeps it in its recent-lines window and its history, files it
// in the session's recent lines, hands it to the live notes, refinement and the second pass, and sends the application
// the "line" event, followed by the speaker's self-given name, the name called, and the relabels and
// merges the speakers thread reported since.
//
//   PublishContext context{.pack = &translator.pack, .labels = labels, .stores = stores, .viewing = viewing,
//                          .events = events, .clock = clock, .glossary_text = glossary_text};
//   if (!line_publish(context, line, LineOutcome{.text = result->text, .numbers = result->numbers}))
//     return end_loop();   // the application no longer receives events
//
// Every optional member of PublishContext left empty skips its step without notice. While viewing (a
// video or file is captioned), the meeting-only steps are left out: asides, jargon, speaker names, names
// called, the notes and the history.
//
// The worker's thread only.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/channel.h"
#include "base/clock.h"
#include "engine/command.h"
#include "engine/event.h"
#include "engine/lines/recent_lines.h"
#include "engine/notes/notes_keeper.h"
#include "engine/notes/notes_lines.h"
#include "engine/publish/line_offers.h"
#include "engine/publish/self_naming.h"
#include "engine/publish/speaker_labels.h"
#include "engine/services/notes.h"
#include "engine/services/refinement.h"
#include "numguard/model.h"
#include "speakers/name_ask.h"
#include "translate/glossary/glossary_entry.h"
#include "translate/glossary/jargon.h"
#include "translate/packs/language_pack.h"

namespace tavro::engine {

// kRecentLinesWindow: how far back the recent lines reach (an entry exactly this old stays).
inline constexpr std::chrono::seconds kRecentLinesWindow{120};
// kLineHistoryLimit: the newest lines the history keeps.
inline constexpr std::size_t kLineHistoryLimit = 5000;

struct RecentLine {
  std::string text;
  std::string translation;
  Instant captured;
  std::uint64_t id = 0;
  base::SteadyTime at{};  // when the line was finished, on the worker's monotonic clock
};

struct HistoryLine {
  std::uint64_t id = 0;
  std::string text;
  std::string translation;
  std::optional<std::uint32_t> speaker;
  std::optional<std::string> speaker_name;  // "Speaker N" unless the speaker has a name
};

struct PublishStores {
  std::deque<RecentLine> recent_lines;  // oldest first
  std::deque<HistoryLine> line_history;
};

// LineOutcome: what became of a line's translation: the text (empty with an error), or the failure text.
struct LineOutcome {
  std::string text;
  numguard::NumberReport numbers;
  bool source_kept = false;          // no usable translation: `text` is the source
  std::optional<std::string> error;  // e.g. "translation is restarting"
  std::optional<LineVia> via;
};

struct PublishContext {
  const translate::LanguagePack* pack = nullptr;  // the translator's own pack (the session's pair); null: none
  SpeakerLabels& labels;
  PublishStores& stores;
  bool viewing = false;
  base::Sender<Event>& events;
  base::Clock& clock;

  std::string_view glossary_text{};                   // the session's names-and-terms text
  const translate::JargonTable* jargon = nullptr;     // null: no jargon is explained
  std::span<const std::string> participants{};        // the names listened for
  std::uint8_t refinement = 0;                        // the translator's refinement mode: 1 or 2, else none
  std::span<const translate::GlossaryEntry> terms{};  // the translator's term entries, for the second pass
  SelfNames* self_names = nullptr;                    // null: self-naming off
  speakers::NameModel* name_model = nullptr;          // null: the self-introduction pattern alone
  LiveNotesRecord* notes_record = nullptr;
  std::vector<MeetingLine>* meeting_lines = nullptr;  // every published line, for questions
  base::Sender<NotesInput>* notes = nullptr;
  RefineLink* refine = nullptr;                         // the device refinement
  base::Sender<RefineRequest>* cloud_refine = nullptr;  // the cloud refinement
  std::span<const translate::ChatMessage> messages{};   // the request behind the translation, for refinement
  base::Sender<SecondPassJob>* second_pass = nullptr;
  const RetranslateShared* recent = nullptr;  // the session's recent lines; null: not filed
};

// wall_of: an Instant as a wall time.
base::WallTime wall_of(const Instant& instant);

// saturated_ms: the milliseconds of `d` (0 when negative), at most the largest 32-bit value.
std::uint32_t saturated_ms(base::Duration d);

// line_pack: the pack `line` belongs to: the built-in pack of its own pair code when there is one, else for
// a line of the other side's pair (`main_pair`) the reverse of `own` (or `own` when there is none), else
// `own`. Nullopt only when `own` is null and neither of the first two applies.
std::optional<translate::LanguagePack> line_pack(const translate::LanguagePack* own, const FinishedLine& line);

// refine_mode_of: the line record's refinement mode for the translator's byte: 1 gives 1, 2 gives 3, any
// other value 0.
std::uint8_t refine_mode_of(std::uint8_t translator_mode);

// line_publish: sends Event Line for `line` with `outcome`, then Event SpeakerName (a self-introduction of
// a known speaker), Event NameCalled (a listened-for name in the text, unless viewing) and Event Labelled
// (lines relabelled or speakers merged since; then the self-introductions they released are asked about).
// The speaker is the fixed one, else the speakers thread's answer (waiting at most 500 ms). A line that is
// only an aside (unless viewing) gets no unsure words, negation result, idiom or term findings and goes
// neither to the notes nor to refinement. The notes get a line only when its unsure words weigh at most
// 0.4 of it. The recent lines keep 120 s, the history (not while viewing) 5,000 lines. Just before it is
// sent the line is filed in the session's recent lines: apart (remember_side_line) when it came with a pair
// code of its own or is the other side's, else by its codes (remember_line); refinement gets it after that,
// so that a refined line finds it. Refinement is measured from the line's capture. Every line, asides and
// viewing included, is kept in `meeting_lines` for questions. False when the event channel is closed (the
// line event or the labelled event could not be sent); true otherwise.
bool line_publish(PublishContext& context, const FinishedLine& line, LineOutcome outcome);

}  // namespace tavro::engine
