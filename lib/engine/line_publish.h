// Publishing a finished line: once per line, after its translation (or the text that stands for a failure),
// the worker settles who spoke it, keeps it in its recent-lines window and its history, and sends the
// application the "line" event, followed by the relabels and merges the speakers thread reported since.
//
//   PublishContext context{.pack = &translator.pack, .labels = labels, .stores = stores, .viewing = viewing,
//                          .events = events, .clock = clock};
//   if (!line_publish(context, line, LineOutcome{.text = result->text, .numbers = result->numbers}))
//     return end_loop();   // the application no longer receives events
//
// The worker's thread only.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "base/channel.h"
#include "base/clock.h"
#include "engine/command.h"
#include "engine/event.h"
#include "engine/speaker_labels.h"
#include "numguard/model.h"
#include "translate/language_pack.h"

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
  bool source_kept = false;           // no usable translation: `text` is the source
  std::optional<std::string> error;   // e.g. "translation is restarting"
  std::optional<LineVia> via;
};

struct PublishContext {
  const translate::LanguagePack* pack = nullptr;  // the line's pair; null: none known
  SpeakerLabels& labels;
  PublishStores& stores;
  bool viewing = false;
  base::Sender<Event>& events;
  base::Clock& clock;
};

// wall_of: an Instant as a wall time.
base::WallTime wall_of(const Instant& instant);

// saturated_ms: the milliseconds of `d` (0 when negative), at most the largest 32-bit value.
std::uint32_t saturated_ms(base::Duration d);

// line_publish: sends Event Line for `line` with `outcome`: the fixed speaker, else the speakers thread's
// answer (waiting at most 500 ms); the latency from the capture instant; the line kept in the recent lines
// (120 s) and, unless viewing, in the history (5,000 lines). Then Event Labelled when lines were relabelled
// or speakers merged. False when the event channel is closed (the line event or the labelled event could
// not be sent); true otherwise.
bool line_publish(PublishContext& context, const FinishedLine& line, LineOutcome outcome);

}  // namespace tavro::engine
