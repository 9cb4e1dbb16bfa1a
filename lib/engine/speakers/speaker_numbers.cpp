/*
 * Remembers each labelled line with its voice and the number last reported for it, and answers a
 * finished line with whatever has changed since. answer_line drives the rest: it applies the
 * tracker's merges, counts or numbers the line's voice, gives the remaining voices an alias or a
 * number, and folds the relabelled lines into the answer. Steps that can change a shown number set
 * dirty_, without which relabel_listing does not look at the lines. Merges between numbered voices
 * wait in pending_merged_ for the next answer.
 */
#include "engine/speakers/speaker_numbers.h"

#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <tuple>

#include "base/log.h"

namespace tavro::engine {

bool qualifies(const VoiceTally& tally) {
  // A NaN total compares false, so such a voice does not qualify.
  return tally.seconds >= kQualifyingSeconds && tally.long_utterances >= kQualifyingLongUtterances;
}

std::vector<std::pair<std::uint64_t, VoiceLabel>> speaker_tally_pick(const std::map<VoiceLabel, VoiceTally>& tallies) {
  std::vector<std::pair<std::uint64_t, VoiceLabel>> picked;
  for (const auto& [voice, tally] : tallies) {
    // The first line leads the pair, so a plain sort in answer_line puts the voices in the order
    // in which they first spoke.
    if (qualifies(tally)) picked.emplace_back(tally.first_line, voice);
  }
  return picked;
}

void fold_pairs(SpeakerUpdate& answer, const std::vector<Event::LineSpeaker>& pairs) {
  for (const auto& pair : pairs) {
    if (pair.line == answer.line_id) {
      answer.current = pair.speaker;
      continue;
    }
    auto listed = std::find_if(answer.lines.begin(), answer.lines.end(),
                               [&](const Event::LineSpeaker& entry) { return entry.line == pair.line; });
    if (listed != answer.lines.end()) {
      listed->speaker = pair.speaker;
    } else {
      answer.lines.push_back(pair);
    }
  }
  std::sort(answer.lines.begin(), answer.lines.end(),
            [](const auto& a, const auto& b) { return std::tie(a.line, a.speaker) < std::tie(b.line, b.speaker); });
}

std::optional<std::uint32_t> SpeakerNumbers::shown_number(VoiceLabel voice) const {
  if (auto own = numbers_.find(voice); own != numbers_.end()) return own->second;
  // One hop is enough: alias_pass points aliases only at numbered voices, and apply_merge moves
  // the alias along with the number.
  if (auto alias = aliases_.find(voice); alias != aliases_.end()) {
    if (auto number = numbers_.find(alias->second); number != numbers_.end()) return number->second;
  }
  return std::nullopt;
}

void SpeakerNumbers::clear() {
  labelled_.clear();
  pending_merged_.clear();
  tallies_.clear();
  aliases_.clear();
  numbers_.clear();
  last_number_ = 0;
  started_ = false;
  dirty_ = false;
}

void SpeakerNumbers::take_tracker_merges(VoiceTracker* tracker) {
  if (tracker == nullptr) return;
  // The order matters for chains: 3 into 2, then 2 into 1, brings everything to 1, while the
  // reverse order would leave the lines of 3 on 2.
  for (auto [retired, kept] : tracker->take_merges()) apply_merge(retired, kept);
}

void SpeakerNumbers::count_line(VoiceLabel voice, std::uint64_t line, float seconds) {
  // An existing tally keeps its first_line; only a voice's first counted line sets it.
  auto [tally, _] = tallies_.try_emplace(voice, VoiceTally{.first_line = line});
  tally->second.seconds += seconds;
  if (seconds >= kLongUtteranceSeconds) ++tally->second.long_utterances;
}

std::uint32_t SpeakerNumbers::give_number(VoiceLabel voice) {
  // Stops at the largest value instead of wrapping to 0. The first number given is 1.
  if (last_number_ != std::numeric_limits<std::uint32_t>::max()) ++last_number_;
  numbers_[voice] = last_number_;
  // A voice with its own number needs neither alias nor tally.
  aliases_.erase(voice);
  tallies_.erase(voice);
  dirty_ = true;
  return last_number_;
}

std::vector<Event::LineSpeaker> SpeakerNumbers::relabel_listing() {
  std::vector<Event::LineSpeaker> listed;
  if (!dirty_) return listed;
  dirty_ = false;
  for (auto& entry : labelled_) {
    auto number = shown_number(entry.voice);
    // A voice with nothing to show leaves its lines as they were, and a number already reported is
    // not listed again.
    if (number && entry.number != number) {
      entry.number = number;
      listed.push_back({.line = entry.line, .speaker = *number});
    }
  }
  return listed;
}

void SpeakerNumbers::apply_merge(VoiceLabel retired, VoiceLabel kept) {
  // Going on would erase the voice's own alias below.
  if (retired == kept) return;
  for (auto& entry : labelled_) {
    if (entry.voice == retired) entry.voice = kept;
  }

  if (auto retired_tally = tallies_.extract(retired)) {
    if (auto kept_tally = tallies_.find(kept); kept_tally != tallies_.end()) {
      kept_tally->second.first_line = std::min(kept_tally->second.first_line, retired_tally.mapped().first_line);
      kept_tally->second.seconds += retired_tally.mapped().seconds;
      kept_tally->second.long_utterances += retired_tally.mapped().long_utterances;
    } else if (!numbers_.contains(kept)) {
      tallies_.emplace(kept, retired_tally.mapped());
    }
  }

  if (auto retired_number = numbers_.extract(retired)) {
    if (auto kept_number = numbers_.find(kept); kept_number != numbers_.end()) {
      // Only a merge of two numbered voices makes a number disappear, so only this case is
      // reported as a pair.
      pending_merged_.push_back({.retired = retired_number.mapped(), .kept = kept_number->second});
    } else {
      // The number lives on under the kept voice, so there is no pair to report. The kept tally,
      // including anything added above, is no longer needed.
      numbers_.emplace(kept, retired_number.mapped());
      tallies_.erase(kept);
    }
  }

  aliases_.erase(retired);
  // If voice 30 is an alias of voice 10 and 10 merges into 30, the alias becomes 30 to 30. Voice
  // 30 has taken over 10's number by then, so the erase below removes it; that erase must
  // therefore follow the number step.
  for (auto& [voice, target] : aliases_) {
    if (target == retired) target = kept;
  }
  if (numbers_.contains(kept)) aliases_.erase(kept);
  dirty_ = true;
}

bool SpeakerNumbers::user_merge(std::uint32_t retired, std::uint32_t kept, VoiceTracker* tracker) {
  if (retired == kept) return true;
  auto holder = [this](std::uint32_t number) -> std::optional<VoiceLabel> {
    for (const auto& [voice, held] : numbers_) {
      if (held == number) return voice;
    }
    return std::nullopt;
  };
  const auto retired_voice = holder(retired);
  const auto kept_voice = holder(kept);
  if (!retired_voice || !kept_voice) {
    base::log_line("tavro-engine", "speakers " + std::to_string(retired) + " and " + std::to_string(kept) +
                                       " were not merged: no voice for one of the labels");
    return false;
  }
  std::vector<std::pair<VoiceLabel, VoiceLabel>> merges;
  if (tracker != nullptr) {
    (void)tracker->merge(*retired_voice, *kept_voice);
    merges = tracker->take_merges();
  }
  // Without a tracker, or when it lists no merge, the two voices are merged here, so the request
  // still takes effect in the numbering. Otherwise the tracker's list is applied instead, not in
  // addition.
  if (merges.empty()) {
    apply_merge(*retired_voice, *kept_voice);
  } else {
    for (auto [from, to] : merges) apply_merge(from, to);
  }
  return true;
}

void SpeakerNumbers::alias_pass(VoiceTracker* tracker) {
  // Collected first, each voice once, because the loop below changes numbers_. The set also makes
  // numbers go out in label order.
  std::set<VoiceLabel> unnumbered;
  for (const auto& entry : labelled_) {
    if (!numbers_.contains(entry.voice)) unnumbered.insert(entry.voice);
  }
  for (VoiceLabel voice : unnumbered) {
    if (auto tally = tallies_.find(voice); tally != tallies_.end() && qualifies(tally->second)) {
      give_number(voice);  // also drops the tally and the alias
      continue;
    }
    if (tracker != nullptr) {
      bool aliased = false;
      for (VoiceLabel near : tracker->nearest(voice)) {
        // An alias must lead to a number, so unnumbered neighbours are passed over and the first
        // numbered one is taken.
        if (!numbers_.contains(near)) continue;
        auto [alias, added] = aliases_.try_emplace(voice, near);
        // An unchanged alias does not set dirty_, which spares a pass over all lines.
        if (added || alias->second != near) {
          alias->second = near;
          dirty_ = true;
        }
        aliased = true;
        break;
      }
      if (aliased) continue;
    }
    // With no numbered voice to borrow from, the voice gets its own number even though it has not
    // qualified.
    give_number(voice);
  }
}

void SpeakerNumbers::catch_up_numbering() {
  // Follows labelled_, so voices are numbered in the order of their first recorded lines, not by
  // label.
  std::vector<VoiceLabel> collected;
  for (const auto& entry : labelled_) {
    if (!numbers_.contains(entry.voice) &&
        std::find(collected.begin(), collected.end(), entry.voice) == collected.end()) {
      collected.push_back(entry.voice);
    }
  }
  for (VoiceLabel voice : collected) {
    const auto number = give_number(voice);
    if (!labelled_.empty() && labelled_.back().voice == voice) labelled_.back().number = number;
  }
}

SpeakerUpdate SpeakerNumbers::answer_line(std::uint64_t line, std::optional<VoiceLabel> voice, float seconds,
                                          VoiceTracker* tracker) {
  SpeakerUpdate answer{.line_id = line};
  take_tracker_merges(tracker);

  // A line without a voice is not recorded, but its answer still carries waiting merges and
  // relabelled lines.
  if (voice) {
    labelled_.push_back({.line = line, .voice = *voice});
    const bool started_before = started_;
    bool numbered = started_;
    if (!started_) {
      count_line(*voice, line, seconds);
      std::vector<std::pair<std::uint64_t, VoiceLabel>> qualifying = speaker_tally_pick(tallies_);
      if (qualifying.size() >= kQualifyingVoicesToStart) {
        started_ = true;
        numbered = true;
        std::sort(qualifying.begin(), qualifying.end());
        for (auto [first_line, label] : qualifying) {
          if (numbers_.contains(label)) continue;
          const auto number = give_number(label);
          // This line's number goes out as `current` below; recording it now keeps relabel_listing
          // from listing it as a change.
          if (labelled_.back().voice == label) labelled_.back().number = number;
        }
        std::erase_if(tallies_, [this](const auto& entry) { return numbers_.contains(entry.first); });
      }
    }

    if (numbered) {
      std::optional<std::uint32_t> given;
      if (auto own = numbers_.find(*voice); own != numbers_.end()) {
        answer.current = own->second;
      } else if (by_qualification_) {
        // The line that starts the numbering was already counted above. Counted twice, a single
        // 1.5 s line would pass for 3.0 s over two long lines and qualify its voice.
        if (started_before) {
          count_line(*voice, line, seconds);
        } else {
          tallies_.try_emplace(*voice, VoiceTally{.first_line = line});
        }
        if (qualifies(tallies_[*voice])) {
          given = give_number(*voice);
        } else {
          // An alias from an earlier line may stay unchanged, and then alias_pass would not set
          // the flag. Setting it here gets the new line listed, and fold_pairs turns that pair
          // into `current`.
          dirty_ = true;
        }
      } else {
        given = give_number(*voice);
      }
      if (given) {
        answer.current = given;
        labelled_.back().number = given;
      }
      fold_pairs(answer, relabel_listing());
    }
  }

  take_tracker_merges(tracker);
  if (started_) {
    if (by_qualification_) {
      alias_pass(tracker);
    } else {
      catch_up_numbering();
    }
  }
  // The second listing picks up changes made since the first; for a line in both, the later number
  // wins.
  fold_pairs(answer, relabel_listing());

  // The line's record holds what this answer reports, so that a later listing names it only on a change.
  if (voice && !labelled_.empty() && labelled_.back().line == line && answer.current) {
    labelled_.back().number = answer.current;
  }
  answer.merged = std::move(pending_merged_);
  // A moved-from vector is valid but not guaranteed to be empty.
  pending_merged_.clear();
  return answer;
}

}  // namespace tavro::engine
