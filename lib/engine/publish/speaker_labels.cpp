/*
 * Drains speaker updates from a channel into one SpeakerLabels record and reads line numbers,
 * pending relabels and names back out of it. Waiting for a line is the step that pulls updates in,
 * so a take that follows it sees what they brought. A text whose line has no number is queued by
 * the offer, and leaves with a later take that holds a relabel for it. Nothing here locks, so
 * calls on one record must not overlap.
 */
#include "engine/publish/speaker_labels.h"

#include <algorithm>

#include "speakers/names.h"

namespace tavro::engine {

SpeakerLabels speaker_labels_new(base::Receiver<SpeakerUpdate>* updates, bool voices, bool names, base::Clock& clock) {
  SpeakerLabels labels;
  labels.updates = updates;
  labels.naming = voices && names;
  labels.clock = &clock;
  return labels;
}

namespace {

std::vector<std::pair<std::uint32_t, std::string>>::iterator name_of(SpeakerLabels& labels, std::uint32_t speaker) {
  return std::find_if(labels.names.begin(), labels.names.end(),
                      [&](const auto& entry) { return entry.first == speaker; });
}

}  // namespace

void speaker_update_apply(SpeakerLabels& labels, const SpeakerUpdate& update) {
  // An update without a number is stored with known false, which ends the wait for that line just
  // as a number does.
  labels.answers[update.line_id] = SpeakerAnswer{update.current.has_value(), update.current.value_or(0)};
  for (const Event::LineSpeaker& line : update.lines) labels.relabels[line.line] = line.speaker;
  for (const Event::Merge& merge : update.merged) {
    auto retired = name_of(labels, merge.retired);
    if (retired != labels.names.end()) {
      // The name is moved out before the erase, which shifts the entries and invalidates the
      // iterator; the search for the kept speaker has to run afresh after it.
      std::string name = std::move(retired->second);
      labels.names.erase(retired);
      if (name_of(labels, merge.kept) == labels.names.end()) {
        labels.names.emplace_back(merge.kept, std::move(name));
        labels.asked.insert(merge.kept);
      }
    }
    labels.merged.push_back(merge);
  }
}

std::optional<std::uint32_t> speaker_label_wait(SpeakerLabels& labels, std::uint64_t line) {
  if (labels.updates == nullptr) return std::nullopt;
  // Fixed once, so updates about other lines cannot stretch the wait.
  const base::SteadyTime deadline = labels.clock->now() + kSpeakerAnswerWait;
  while (!labels.answers.contains(line)) {
    auto update = labels.updates->recv_until(deadline, *labels.clock);
    if (!update) break;
    speaker_update_apply(labels, *update);
  }
  std::optional<std::uint32_t> answer;
  if (auto relabel = labels.relabels.find(line); relabel != labels.relabels.end()) {
    answer = relabel->second;
    // Erased so that a later take does not report this line again.
    labels.relabels.erase(relabel);
    labels.answers.erase(line);
  } else if (auto found = labels.answers.find(line); found != labels.answers.end()) {
    if (found->second.known) answer = found->second.speaker;
    labels.answers.erase(found);
  }
  labels.answers.erase(labels.answers.begin(), labels.answers.lower_bound(line));
  return answer;
}

void speaker_names_offer(SpeakerLabels& labels, std::uint64_t line, bool known, std::string_view text) {
  if (known || labels.updates == nullptr || !labels.naming || !speakers::intro_found(text)) return;
  labels.queue.emplace_back(line, std::string(text));
}

SpeakerTake speaker_names_take(SpeakerLabels& labels, std::uint64_t key) {
  SpeakerTake taken;
  const auto end = labels.relabels.lower_bound(key);
  for (auto it = labels.relabels.begin(); it != end; ++it) taken.relabels.push_back({it->first, it->second});
  labels.relabels.erase(labels.relabels.begin(), end);
  // Returning here leaves the queue untouched, so held texts can still get a number later.
  if (taken.relabels.empty()) return taken;
  std::vector<std::pair<std::uint64_t, std::string>> kept;
  for (auto& [line, text] : labels.queue) {
    if (line >= key) {
      kept.emplace_back(line, std::move(text));
      continue;
    }
    auto relabel = std::find_if(taken.relabels.begin(), taken.relabels.end(),
                                [&](const Event::LineSpeaker& entry) { return entry.line == line; });
    if (relabel != taken.relabels.end()) taken.introductions.push_back({line, relabel->speaker, std::move(text)});
  }
  labels.queue = std::move(kept);
  return taken;
}

void speaker_names_set(SpeakerLabels& labels, std::uint32_t speaker, const std::optional<std::string>& name) {
  labels.asked.insert(speaker);
  // Erasing first keeps one entry per speaker and makes clearing the same path as renaming.
  std::erase_if(labels.names, [&](const auto& entry) { return entry.first == speaker; });
  if (name) labels.names.emplace_back(speaker, *name);
}

std::string speaker_display_name(const SpeakerLabels& labels, std::uint32_t speaker) {
  for (const auto& [number, name] : labels.names) {
    if (number == speaker) return name;
  }
  return "Speaker " + std::to_string(speaker);
}

void speaker_labels_consent(SpeakerLabels& labels, bool voices, bool names) {
  labels.naming = voices && names;
  if (labels.naming) return;
  labels.asked.clear();
  labels.names.clear();
  labels.queue.clear();
}

}  // namespace tavro::engine
