/*
 * Maps speaker labels to positions in a voice list that is fixed at construction.
 * voice_rotation_new orders that list; reads and moves then go through position_locked, which
 * looks at the remembered moves before it falls back to the modulo. The mutex guards the moves
 * alone, because the list is const and can be read without it.
 */
#include "speech/voice_rotation.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "speech/voice_id.h"

namespace tavro::speech {

VoiceRotation::VoiceRotation(std::string language, std::vector<VoiceEntry> voices)
    : language_(std::move(language)), voices_(std::move(voices)) {}

std::size_t VoiceRotation::position_locked(std::uint32_t speaker) const {
  if (const auto moved = moved_.find(speaker); moved != moved_.end()) return moved->second;
  // Speaker 0 is taken out before the subtraction, which would otherwise wrap to the largest
  // size_t.
  const std::size_t index = speaker == 0 ? 0 : static_cast<std::size_t>(speaker) - 1;
  return index % voices_.size();
}

std::optional<std::size_t> VoiceRotation::voice_index_for(std::uint32_t speaker) const {
  if (voices_.empty()) return std::nullopt;
  std::lock_guard lock(mutex_);
  return position_locked(speaker);
}

bool VoiceRotation::voice_rotation_matches(std::string_view tag) const { return voice_key(tag) == language_; }

std::optional<VoiceEntry> VoiceRotation::voice_for(std::uint32_t speaker) const {
  const std::optional<std::size_t> index = voice_index_for(speaker);
  if (!index) return std::nullopt;
  return voices_[*index];
}

std::optional<VoiceEntry> VoiceRotation::voice_next(std::uint32_t speaker) {
  if (voices_.empty()) return std::nullopt;
  std::size_t next = 0;
  {
    std::lock_guard lock(mutex_);
    // Reading and storing share one lock, so two moves of one speaker at the same time advance it
    // by two.
    next = (position_locked(speaker) + 1) % voices_.size();
    moved_[speaker] = next;
  }
  return voices_[next];
}

std::shared_ptr<VoiceRotation> voice_rotation_new(std::string_view tag, std::vector<VoiceEntry> voices,
                                                  std::optional<std::string_view> chosen) {
  if (voices.size() < 2) return nullptr;
  auto first = voices.begin();
  if (chosen) {
    if (auto found = std::ranges::find(voices, *chosen, &VoiceEntry::id); found != voices.end()) first = found;
  }
  // Taken out of the list before the sort, so that the order below applies to the others only.
  VoiceEntry front = std::move(*first);
  voices.erase(first);
  const auto same_gender = [&front](const VoiceEntry& entry) {
    return front.gender != VoiceGender::Unknown && entry.gender == front.gender;
  };
  std::ranges::stable_sort(voices, [&](const VoiceEntry& a, const VoiceEntry& b) {
    if (a.system != b.system) return !a.system;
    return !same_gender(a) && same_gender(b);
  });
  voices.insert(voices.begin(), std::move(front));
  return std::make_shared<VoiceRotation>(voice_key(tag), std::move(voices));
}

}  // namespace tavro::speech
