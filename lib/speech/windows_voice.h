// The system's own voices (on this system espeak-ng, behind "platform/system_voices.h"): the last fallback of
// every line and the only voice of the languages the built-in voices do not speak.
//
//   auto voices = TAVRO_TRY(windows_voice_entries(system, "en"));     // (display name, gender) of en-*
//   auto chunk = windows_synthesize(system, "Good morning.", "en-US", 1.2, "English_(America)");
//
// A voice speaks a tag when one of its languages, lower-cased by full Unicode rules, equals the tag lower-cased
// the same way or starts with it followed by "-": "en" finds en-US and en-GB, "en-gb" does not find en-US, "zh"
// finds zh-CN, zh-TW and zh-HK. Synthesis takes the voice named exactly `name` among those, else the first;
// with none it fails with NoVoice carrying the tag as given. Synthesis is one at a time in the whole process,
// from asking the system for the audio to its last byte; listing needs no turn.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/system_voices.h"
#include "speech/audio_chunk.h"
#include "speech/speech_error.h"
#include "speech/voice_entry.h"

namespace tavro::speech {

// Audio of this many bytes or more is refused with Synthesis "speech too long".
inline constexpr std::uint64_t kSystemSpeechMaxBytes = std::uint64_t{1} << 32;

// windows_voices: the voices that speak `tag`, in the system's order. A listing failure is Synthesis with the
// system's message.
[[nodiscard]] SpeechResult<std::vector<platform::SystemVoice>> windows_voices(platform::SystemVoices& system,
                                                                              std::string_view tag);

// windows_voice_entries: the display name and gender of each voice windows_voices keeps.
[[nodiscard]] SpeechResult<std::vector<std::pair<std::string, VoiceGender>>> windows_voice_entries(
    platform::SystemVoices& system, std::string_view tag);

// windows_rate: the speaking rate the system is given: within 0.5 to 3.0; a rate that is not a finite number
// counts as 1.0.
double windows_rate(double rate);

// windows_synthesize: `text` spoken in the chosen voice at windows_rate(rate), decoded by wav_decode
// ("speech/wav_decode.h"). Fails with NoVoice (the tag), Synthesis with the system's message, Synthesis
// "speech too long", or Synthesis "unexpected audio format".
[[nodiscard]] SpeechResult<AudioChunk> windows_synthesize(platform::SystemVoices& system, std::string_view text,
                                                          std::string_view tag, double rate,
                                                          std::optional<std::string_view> name);

}  // namespace tavro::speech
