// VoiceRotation: the voices a speaking engine gives the speakers of a meeting, one per speaker, round robin.
//
// A speaker label (1, 2, 3, ...; 0 counts as 1) takes the voice at (label - 1) modulo the number of voices
// until the user moves that speaker on to the next voice, which is then remembered for it.
//
//   VoiceRotation rotation({{.name = "Aria"}, {.name = "Ben"}, {.name = "Chloe"}});
//   rotation.voice_for(5)->name;    // "Ben": (5 - 1) mod 3 = 1
//   rotation.voice_next(5)->name;   // "Chloe", and speaker 5 keeps it
//
// Shared by the speaking engine and the commands that read or move a speaker's voice; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "speech/voice_entry.h"

namespace tavro::speech {

class VoiceRotation {
 public:
  explicit VoiceRotation(std::vector<VoiceEntry> voices);
  VoiceRotation(const VoiceRotation&) = delete;
  VoiceRotation& operator=(const VoiceRotation&) = delete;

  // voice_for: the voice of `speaker`: the one it was moved to, else position (speaker - 1) modulo the number
  // of voices (speaker 0 takes position 0). None when the rotation has no voices.
  std::optional<VoiceEntry> voice_for(std::uint32_t speaker) const;

  // voice_next: moves `speaker` to the voice after its current one (wrapping round) and answers it. None,
  // and nothing remembered, when the rotation has no voices.
  std::optional<VoiceEntry> voice_next(std::uint32_t speaker);

 private:
  std::size_t position_locked(std::uint32_t speaker) const;  // requires mutex_ and voices

  const std::vector<VoiceEntry> voices_;
  mutable std::mutex mutex_;
  std::map<std::uint32_t, std::size_t> moved_;  // guarded by mutex_
};

}  // namespace tavro::speech
