/*
 * Settles a finished line's speaker, stores the line, and sends it to the application, then passes
 * on speaker corrections that have gathered meanwhile. The stores are filled before the line event
 * goes out, and corrections are taken only after it, so the application knows a line before a
 * relabel can name it. Corrections are also written into the kept history, which then agrees with
 * what was sent.
 */
#include "engine/line_publish.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace tavro::engine {

base::WallTime wall_of(const Instant& instant) {
  return base::WallTime{} + std::chrono::duration_cast<base::WallTime::duration>(
                                std::chrono::seconds(instant.seconds) + std::chrono::nanoseconds(instant.nanos));
}

// A capture instant later than the current clock gives a negative latency and so 0. That test
// comes first because the unsigned cast below would turn a negative count into a huge one.
std::uint32_t saturated_ms(base::Duration d) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  if (ms <= 0) return 0;
  constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint64_t>(ms) >= kMax ? kMax : static_cast<std::uint32_t>(ms);
}

namespace {

void keep_recent(std::deque<RecentLine>& recent, RecentLine entry) {
  // Age is measured from the entry being added, not from the clock: with a new line captured at
  // 221 s, one from 100 s is dropped and one from 101 s stays. The time is read before `entry` is
  // moved from.
  const base::WallTime newest = wall_of(entry.captured);
  recent.push_back(std::move(entry));
  while (!recent.empty() && newest - wall_of(recent.front().captured) > kRecentLinesWindow) recent.pop_front();
}

}  // namespace

bool line_publish(PublishContext& context, const FinishedLine& line, LineOutcome outcome) {
  std::optional<std::uint32_t> speaker = line.speaker;
  if (!speaker) speaker = speaker_label_wait(context.labels, line.line_id);
  speaker_names_offer(context.labels, line.line_id, speaker.has_value(), line.text);

  const base::Duration latency = context.clock.wall_now() - wall_of(line.captured);
  keep_recent(context.stores.recent_lines, RecentLine{.text = line.text, .translation = outcome.text,
                                                     .captured = line.captured, .id = line.line_id});

  if (!context.viewing) {
    std::optional<std::string> name;
    if (speaker) name = speaker_display_name(context.labels, *speaker);
    context.stores.line_history.push_back(HistoryLine{
        .id = line.line_id, .text = line.text, .translation = outcome.text, .speaker = speaker, .speaker_name = name});
    while (context.stores.line_history.size() > kLineHistoryLimit) context.stores.line_history.pop_front();
  }

  // The initialisers run in the order written, so `checked` and `untranslated` read
  // `outcome.error` before it is moved into the event.
  Event::Line event{
      .id = line.line_id,
      .source = line.text,
      .target = outcome.error ? std::string() : outcome.text,
      .lang = context.pack != nullptr ? std::string(context.pack->id) : std::string(),
      .numbers = std::move(outcome.numbers),
      .checked = !outcome.error && !outcome.source_kept,
      .untranslated = outcome.source_kept || outcome.error.has_value(),
      .via = outcome.via,
      .latency = saturated_ms(latency),
      .error = std::move(outcome.error),
      .speaker = speaker,
      .overlapping = line.overlap,
      .unsure = !line.unsure.empty(),
  };
  if (!context.events.send(Event{std::move(event)})) return false;

  SpeakerTake taken = speaker_names_take(context.labels, line.line_id);
  // The exchange empties the shared list, so a merge is reported once.
  std::vector<Event::Merge> merged = std::exchange(context.labels.merged, {});
  if (taken.relabels.empty() && merged.empty()) return true;
  for (const Event::LineSpeaker& relabel : taken.relabels) {
    // A relabelled line may have no entry here, when it was published while viewing or has passed
    // the history limit; its relabel is still sent.
    for (HistoryLine& kept : context.stores.line_history) {
      if (kept.id != relabel.line) continue;
      kept.speaker = relabel.speaker;
      kept.speaker_name = speaker_display_name(context.labels, relabel.speaker);
    }
  }
  Event labelled{Event::Labelled{.lines = std::move(taken.relabels), .merged = std::move(merged)}};
  return context.events.send(std::move(labelled)).has_value();
}

}  // namespace tavro::engine
