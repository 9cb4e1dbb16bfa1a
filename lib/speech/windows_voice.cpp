/*
 * Filters the system's voices by language tag and speaks text with one of them. Listing, entries
 * and synthesis all start from windows_voices, so they agree on which voices speak a tag.
 * Synthesis then picks a voice, asks the system for WAV bytes under a process-wide lock, and
 * decodes them after the lock is released.
 */
#include "speech/windows_voice.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "base/unicode.h"
#include "speech/wav_decode.h"

namespace tavro::speech {
namespace {

// The system synthesizer is one engine for the whole process.
std::mutex& synthesis_turn() {
  // A function's static is initialised once even when several threads make the first call.
  static std::mutex turn;
  return turn;
}

bool speaks_tag(const platform::SystemVoice& voice, const std::string& tag) {
  for (const std::string& language : voice.languages) {
    const std::string lower = base::to_lower(language);
    // The length test comes first so that the index is valid. The "-" test keeps "zh" from finding
    // a language such as "zhx".
    if (lower == tag || (lower.size() > tag.size() && lower.starts_with(tag) && lower[tag.size()] == '-')) return true;
  }
  return false;
}

VoiceGender gender_of(platform::SystemVoiceGender gender) {
  switch (gender) {
    case platform::SystemVoiceGender::Female: return VoiceGender::Female;
    case platform::SystemVoiceGender::Male: return VoiceGender::Male;
    case platform::SystemVoiceGender::Unknown: return VoiceGender::Unknown;
  }
  // Reached only by a value outside the enumerators.
  return VoiceGender::Unknown;
}

}  // namespace

SpeechResult<std::vector<platform::SystemVoice>> windows_voices(platform::SystemVoices& system, std::string_view tag) {
  auto all = system.voices();
  if (!all) return std::unexpected(synthesis_error_from(all.error()));
  const std::string lower = base::to_lower(tag);
  std::vector<platform::SystemVoice> kept;
  for (platform::SystemVoice& voice : *all) {
    if (speaks_tag(voice, lower)) kept.push_back(std::move(voice));
  }
  return kept;
}

SpeechResult<std::vector<std::pair<std::string, VoiceGender>>> windows_voice_entries(platform::SystemVoices& system,
                                                                                     std::string_view tag) {
  auto voices = windows_voices(system, tag);
  if (!voices) return std::unexpected(voices.error());
  std::vector<std::pair<std::string, VoiceGender>> entries;
  for (const platform::SystemVoice& voice : *voices) entries.emplace_back(voice.name, gender_of(voice.gender));
  return entries;
}

double windows_rate(double rate) {
  // clamp alone would not do: it passes NaN through and turns an infinity into a bound instead of
  // the normal rate.
  if (!std::isfinite(rate)) return 1.0;
  return std::clamp(rate, 0.5, 3.0);
}

SpeechResult<AudioChunk> windows_synthesize(platform::SystemVoices& system, std::string_view text, std::string_view tag,
                                            double rate, std::optional<std::string_view> name) {
  auto voices = windows_voices(system, tag);
  if (!voices) return std::unexpected(voices.error());
  if (voices->empty()) return std::unexpected(SpeechError::no_voice(std::string(tag)));
  // Points into `voices`, which must stay alive and unchanged until the synthesis below. A name
  // that is not found keeps this first voice and is not an error.
  const platform::SystemVoice* chosen = &voices->front();
  if (name) {
    for (const platform::SystemVoice& voice : *voices) {
      if (voice.name == *name) {
        chosen = &voice;
        break;
      }
    }
  }
  // Declared outside the block so that the result outlives the lock, and checking and decoding do
  // not hold up other callers.
  Result<std::string> bytes;
  {
    std::lock_guard turn(synthesis_turn());
    bytes = system.synthesize(chosen->name, text, windows_rate(rate));
  }
  if (!bytes) return std::unexpected(synthesis_error_from(bytes.error()));
  // Compared in 64 bits, since the limit of 2^32 does not fit a 32-bit size_t.
  if (static_cast<std::uint64_t>(bytes->size()) >= kSystemSpeechMaxBytes) {
    return std::unexpected(SpeechError::synthesis("speech too long"));
  }
  return wav_decode(*bytes);
}

}  // namespace tavro::speech
