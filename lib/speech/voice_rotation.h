// VoiceRotation: the voices a speech queue gives the speakers of a meeting, one per speaker, round robin.
//
// A speaker label (1, 2, 3, ...; 0 counts as 1) takes the voice at (label - 1) modulo the number of voices
// until the user moves that speaker on to the next voice, which is then remembered for it.
//
//   VoiceRotation rotation("en", {{.name = "Aria"}, {.name = "Ben"}, {.name = "Chloe"}});
//   rotation.voice_for(5)->name;    // "Ben": (5 - 1) mod 3 = 1
//   rotation.voice_next(5)->name;   // "Chloe", and speaker 5 keeps it
//
// A speech queue builds its rotation with voice_rotation_new from the voices of its language, the chosen one
// first; lines of another language than the rotation's get no rotation voice.
//
//   auto rotation = voice_rotation_new("en-US", voices_for_language(system, "en-US", folder), "af_heart");
//   if (rotation && rotation->voice_rotation_matches("EN_gb")) read_in(rotation->voice_for(2)->id);
//
// Shared by the speech queue and the commands that read or move a speaker's voice; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "speech/voice_entry.h"

namespace tavro::speech {

class VoiceRotation {
 public:
  // `language`: the lower-cased primary subtag the rotation's voices speak.
  VoiceRotation(std::string language, std::vector<VoiceEntry> voices);
  VoiceRotation(const VoiceRotation&) = delete;
  VoiceRotation& operator=(const VoiceRotation&) = delete;

  // voice_index_for: the position of `speaker`'s voice: the one it was moved to, else (speaker - 1) modulo the
  // number of voices, 0 for speaker 0. None when the rotation has no voices.
  std::optional<std::size_t> voice_index_for(std::uint32_t speaker) const;

  // voice_rotation_matches: the tag's primary subtag, lower-cased, is the rotation's language.
  bool voice_rotation_matches(std::string_view tag) const;

  const std::string& language() const { return language_; }
  const std::vector<VoiceEntry>& voices() const { return voices_; }

  // voice_for: the voice of `speaker`: the one it was moved to, else position (speaker - 1) modulo the number
  // of voices (speaker 0 takes position 0). None when the rotation has no voices.
  std::optional<VoiceEntry> voice_for(std::uint32_t speaker) const;

  // voice_next: moves `speaker` to the voice after its current one (wrapping round) and answers it. None,
  // and nothing remembered, when the rotation has no voices.
  std::optional<VoiceEntry> voice_next(std::uint32_t speaker);

 private:
  std::size_t position_locked(std::uint32_t speaker) const;  // requires mutex_ and voices

  const std::string language_;
  const std::vector<VoiceEntry> voices_;
  mutable std::mutex mutex_;
  std::map<std::uint32_t, std::size_t> moved_;  // guarded by mutex_
};

// voice_rotation_new: the rotation of `voices` for `tag`'s language, none with fewer than two voices. The voice
// whose id is `chosen` (else the first) goes in front; the others follow in a stable order: built-in voices
// before the system's, then those of another gender than the chosen one's before those of the same (an unknown
// gender counts as another; with the chosen gender unknown this order keeps them as they came). A second speaker
// thus hears the other gender where there is one.
std::shared_ptr<VoiceRotation> voice_rotation_new(std::string_view tag, std::vector<VoiceEntry> voices,
                                                  std::optional<std::string_view> chosen);

}  // namespace tavro::speech
