#include "engine/notes/notes_rounds.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "base/unicode.h"
#include "engine/notes/summary_shortening.h"
#include "translate/checks/pack_checks.h"

namespace tavro::engine {
namespace {

constexpr std::int64_t kOldestWait = 60;
constexpr std::int64_t kCueSpacing = 20;
constexpr std::int64_t kPause = 8;
constexpr std::int64_t kQuietWait = 30;
constexpr std::size_t kLeastStoppedBatch = 4;
constexpr std::size_t kSmallTopic = 20;
constexpr std::size_t kMostTopics = 12;
constexpr auto kStoppedRetry = std::chrono::seconds(3);
constexpr auto kFailedRetry = std::chrono::seconds(15);

// waited: whole seconds from `since` to `now`, 0 when `since` lies after `now`.
std::int64_t waited(base::SteadyTime since, base::SteadyTime now) {
  if (since > now) return 0;
  return std::chrono::duration_cast<std::chrono::seconds>(now - since).count();
}

bool topic_referenced(const MeetingNotes& notes, std::size_t topic) {
  return std::ranges::any_of(notes.decisions, [&](const NotesDecision& d) { return d.topic == topic; }) ||
         std::ranges::any_of(notes.actions, [&](const NotesAction& a) { return a.topic == topic; });
}

std::size_t topic_span(const NotesKeeper& keeper, std::size_t topic) {
  const auto& topics = keeper.notes.topics;
  const std::optional<std::uint64_t> next =
      topic + 1 < topics.size() ? std::optional(topics[topic + 1].line) : std::nullopt;
  return heard_between(keeper, topics[topic].line, next);
}

// topic_to_prune: the topic the next pruning step removes, if any.
std::optional<std::size_t> topic_to_prune(const NotesKeeper& keeper) {
  const std::size_t count = keeper.notes.topics.size();
  std::vector<std::size_t> spans(count);
  std::vector<bool> referenced(count);
  for (std::size_t i = 0; i < count; ++i) {
    spans[i] = topic_span(keeper, i);
    referenced[i] = topic_referenced(keeper.notes, i);
  }
  std::optional<std::size_t> small;
  for (std::size_t i = 1; i < count; ++i) {
    if (referenced[i] || spans[i] >= kSmallTopic) continue;
    if (!small || spans[i] < spans[*small]) small = i;
  }
  if (small) return small;
  if (count <= kMostTopics) return std::nullopt;
  std::size_t least = 1;
  for (std::size_t i = 2; i < count; ++i) {
    if (std::pair(referenced[i], spans[i]) < std::pair(referenced[least], spans[least])) least = i;
  }
  return least;
}

std::string joined(const std::vector<std::string>& texts) {
  std::string text;
  for (const std::string& each : texts) {
    if (!text.empty()) text += ", ";
    text += each;
  }
  return text;
}

}  // namespace

std::vector<std::string> topic_cue_ids(std::span<const MeetingLine> batch, const translate::LanguagePack& pack) {
  std::vector<std::string> ids;
  for (const MeetingLine& line : batch) {
    if (translate::contains_any(pack, line.heard)) ids.push_back(std::to_string(line.id));
  }
  return ids;
}

std::vector<MeetingLine> lines_with_ids(std::span<const MeetingLine> batch, std::span<const std::uint64_t> ids) {
  std::vector<MeetingLine> kept;
  for (const MeetingLine& line : batch) {
    if (std::ranges::find(ids, line.id) != ids.end()) kept.push_back(line);
  }
  return kept;
}

void notes_push_line(NotesKeeper& keeper, MeetingLine line, bool cue, base::SteadyTime now) {
  keeper.cue = keeper.cue || cue;
  keeper.heard_ids.push_back(line.id);
  keeper.pending.push_back(PendingLine{.line = std::move(line), .queued = now});
}

bool notes_due(const NotesKeeper& keeper, base::SteadyTime now) {
  if (keeper.pending.empty()) return false;
  if (keeper.retry_not_before && now < *keeper.retry_not_before) return false;
  const std::int64_t oldest = waited(keeper.pending.front().queued, now);
  if (oldest >= kOldestWait) return true;
  if (keeper.pending.size() > 1 && keeper.cue &&
      (!keeper.last_round || waited(*keeper.last_round, now) >= kCueSpacing)) {
    return true;
  }
  if (waited(keeper.pending.back().queued, now) < kPause) return false;
  return oldest >= kQuietWait;
}

NotesRequest notes_request(const NotesKeeper& keeper, const translate::LanguagePack& pack,
                           std::string_view names_and_terms) {
  NotesRequest built;
  built.used = std::min(keeper.pending.size(), round_size(keeper));
  built.instruction = std::string(pack.notes_prompt);
  const std::string_view names = base::trim_white_space(names_and_terms);
  if (!names.empty()) {
    built.instruction += "\n\n";
    built.instruction += pack.terms_label;
    built.instruction += ": ";
    built.instruction += names;
  }

  std::string& request = built.request;
  request += kSummarySoFar;
  request += keeper.open_part ? std::string_view(keeper.open_part->text) : kNoneYet;
  request += kCurrentTopic;
  request += keeper.notes.topics.empty() ? kNoneYet : std::string_view(keeper.notes.topics.back().title);
  request += kNewLines;
  std::vector<MeetingLine> batch;
  for (std::size_t i = 0; i < built.used; ++i) {
    const MeetingLine& line = keeper.pending[i].line;
    batch.push_back(line);
    request += '[' + std::to_string(line.id) + "] ";
    if (line.speaker) request += *line.speaker + ": ";
    request += line.heard;
    if (!line.translation.empty() && line.translation != line.heard) request += " | " + line.translation;
    request += '\n';
  }
  if (const std::vector<std::string> cues = topic_cue_ids(batch, pack); !cues.empty()) {
    request += kMaybeTopic;
    request += joined(cues);
    request += '\n';
  }
  return built;
}

NotesStepResult notes_step(NotesKeeper& keeper, const NotesModel& model, std::string_view names_and_terms,
                           base::SteadyTime now, const StopCheck& stop) {
  if (!keeper.shortening.empty()) return shorten_summary_part(keeper, model, names_and_terms, now, stop);
  const NotesRequest asked = notes_request(keeper, model.pack, names_and_terms);
  PlainOutcome answer = model.ask(asked.instruction, asked.request, token_limit_of(keeper.token_limit), stop);
  if (answer && !*answer) {
    keeper.retry_not_before = now + kStoppedRetry;
    ++keeper.stops;
    keeper.batch_override = std::max(std::min(keeper.batch_size, kLeastStoppedBatch), round_size(keeper) / 2);
    return std::nullopt;
  }
  if (!answer) {
    ++keeper.failures;
    if (keeper.failures == 1) {
      keeper.retry_not_before = now + kFailedRetry;
    } else {
      notes_round_end(keeper, asked.used, now);
    }
    return std::unexpected(std::move(answer.error()));
  }
  return notes_apply_answer(keeper, **answer, asked.used, model.pack, names_and_terms, now);
}

MeetingNotes notes_update(NotesKeeper& keeper, const NotesModel& model, std::string_view names_and_terms,
                          const StopCheck& stop, const base::Clock& clock) {
  const auto stopping = [&stop] { return stop && stop(); };
  keeper.batch_override.reset();
  std::size_t tries = 2 * ((keeper.pending.size() + keeper.batch_size - 1) / keeper.batch_size);
  while (!keeper.pending.empty() && tries > 0 && !stopping()) {
    if (!keeper.shortening.empty()) {
      const NotesStepResult shortened = shorten_summary_part(keeper, model, names_and_terms, clock.now(), stop);
      if (!shortened || !*shortened) break;
      continue;
    }
    const NotesStepResult step = notes_step(keeper, model, names_and_terms, clock.now(), stop);
    if (!step || !*step) break;
    --tries;
  }
  keeper.pending.clear();
  if (keeper.open_part) {
    SummaryPart part = std::move(*keeper.open_part);
    keeper.open_part.reset();
    summary_part_close(keeper, std::move(part));
  }
  while (!keeper.shortening.empty() && !stopping()) {
    const NotesStepResult shortened = shorten_summary_part(keeper, model, names_and_terms, clock.now(), stop);
    if (!shortened || !*shortened) break;
  }
  topics_prune(keeper);
  keeper.notes.summary = summary_join(keeper);
  return keeper.notes;
}

void topics_prune(NotesKeeper& keeper) {
  while (keeper.notes.topics.size() >= 2) {
    const std::optional<std::size_t> gone = topic_to_prune(keeper);
    if (!gone) return;
    auto& topics = keeper.notes.topics;
    topics.erase(topics.begin() + static_cast<std::ptrdiff_t>(*gone));
    for (NotesDecision& decision : keeper.notes.decisions) decision.topic = item_topic(topics, decision.lines);
    for (NotesAction& action : keeper.notes.actions) action.topic = item_topic(topics, action.lines);
  }
}

}  // namespace tavro::engine
