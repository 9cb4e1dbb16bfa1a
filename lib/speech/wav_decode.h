// wav_decode: the audio of a system voice, given as the bytes of a RIFF WAV file, as one AudioChunk.
//
//   auto chunk = wav_decode(bytes);   // mono floats: the first channel only, no resampling
//
// The file is read little-endian: "RIFF" and "WAVE" at offset 8, then chunks (4-byte id, 4-byte length, data)
// from offset 12. A length past the end is cut at the end; an odd length is followed by one pad byte; the walk
// ends when fewer than 8 bytes are left. A "fmt " chunk of at least 16 bytes gives the channel count (offset
// 2), the rate (offset 4) and the bits per sample (offset 14), and a later one replaces it; a shorter one is
// passed over. At the first "data" chunk, whole frames of 16-bit samples give their first channel's sample /
// 32768. Every failure is Synthesis "unexpected audio format": too short or not RIFF/WAVE, 0 channels, bits
// other than 16, a rate of 0 (nothing could play it), data before any "fmt ", or no data at all.
#pragma once

#include <string_view>

#include "speech/audio_chunk.h"
#include "speech/speech_error.h"

namespace tavro::speech {

inline constexpr std::string_view kUnexpectedAudioFormat = "unexpected audio format";

[[nodiscard]] SpeechResult<AudioChunk> wav_decode(std::string_view bytes);

}  // namespace tavro::speech
