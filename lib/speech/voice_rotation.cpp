#include "speech/voice_rotation.h"

#include <utility>

namespace tavro::speech {

VoiceRotation::VoiceRotation(std::vector<VoiceEntry> voices) : voices_(std::move(voices)) {}

std::size_t VoiceRotation::position_locked(std::uint32_t speaker) const {
  if (const auto moved = moved_.find(speaker); moved != moved_.end()) return moved->second;
  const std::size_t index = speaker == 0 ? 0 : static_cast<std::size_t>(speaker) - 1;
  return index % voices_.size();
}

std::optional<VoiceEntry> VoiceRotation::voice_for(std::uint32_t speaker) const {
  if (voices_.empty()) return std::nullopt;
  std::lock_guard lock(mutex_);
  return voices_[position_locked(speaker)];
}

std::optional<VoiceEntry> VoiceRotation::voice_next(std::uint32_t speaker) {
  if (voices_.empty()) return std::nullopt;
  std::lock_guard lock(mutex_);
  const std::size_t next = (position_locked(speaker) + 1) % voices_.size();
  moved_[speaker] = next;
  return voices_[next];
}

}  // namespace tavro::speech
