// Reading a recording that the settings name in place of a capture device (`recording`, `my_speech_recording`):
// a WAV file of 16 kHz mono 16-bit PCM, read whole, as the engine's samples.
//
// The file is outside input: anything but a well-formed WAV of that format, whose audio is all there, gives an
// error and no samples.
//
//   auto samples = tavro::app::settings::read_recording("/home/me/demo.wav");
//   if (!samples) return report(samples.error().message);   // "/home/me/demo.wav: needs 16 kHz mono 16-bit audio"
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "base/error.h"

namespace tavro::app::settings {

// The longest recording read: two hours of audio.
inline constexpr std::uint64_t kMaxRecordingSamples = 2ull * 60 * 60 * 16000;

// read_recording: the samples of the WAV file at `path` (mono, 16000 Hz, 16-bit PCM), each as sample / 32768.
// Fails, the message starting with the path and ": ":
//   InvalidInput "<path>: needs 16 kHz mono 16-bit audio"   a WAV file of another rate, channel count or format
//   InvalidInput "<path>: not a WAV file"                   a sound file of another kind
//   InvalidInput "<path>: the audio data is shorter than its header says"   a truncated or lying data chunk
//   InvalidInput "<path>: longer than two hours"            more than kMaxRecordingSamples
//   Io "<path>: <the reader's text>"                        it cannot be opened or read, e.g.
//                                                           "system error: No such file or directory",
//                                                           "format not recognised"
Result<std::vector<float>> read_recording(const std::filesystem::path& path);

// recording_samples: 16-bit samples as the engine's, each sample / 32768.
std::vector<float> recording_samples(std::span<const std::int16_t> pcm);

}  // namespace tavro::app::settings
