// The bytes the speech server is sent: samples as 16-bit PCM, a 16 kHz mono WAV file, and the multipart form of
// one transcription request.
//
//   const std::string wav = tavro::asr::wav_from_samples(samples);        // 44 + 2 × samples.size() bytes
//   auto boundary = tavro::asr::multipart_boundary({wav, language});       // random, found in neither
//   if (!boundary) return std::unexpected(boundary.error());
//   const std::string body = tavro::asr::multipart_body(*boundary, language, wav);
//   // Content-Type: multipart/form-data; boundary={boundary}
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tavro::asr {

// pcm16_sample: `x` as a 16-bit sample: clamped to [−1, 1], times 32767, rounded half away from zero (1.5 →
// 32767, −1.5 → −32767, 0.5 → 16384, −0.00001 → 0). NaN becomes 0.
std::int16_t pcm16_sample(float x);

// pcm16_from_samples: the samples as pcm16_sample values, two bytes each, low byte first.
std::string pcm16_from_samples(std::span<const float> samples);

// wav_from_samples: a WAV file of the samples: the 44-byte RIFF header of 16-bit PCM, one channel, 16,000 Hz,
// then pcm16_from_samples. The data size saturates at 4,294,967,295 bytes and the RIFF size is 36 + that, kept
// to 32 bits.
std::string wav_from_samples(std::span<const float> samples);

// BoundarySource: random hex digits for a boundary; base::random_hex(16) unless a test gives another.
using BoundarySource = std::function<Result<std::string>()>;

// multipart_boundary: "tavro-" followed by 32 random hex digits, drawn again while it occurs in any of
// `contents` (at most 16 draws). Fails with the source's error, or with Internal "no multipart boundary fits
// the body" when every draw occurs in the contents.
[[nodiscard]] Result<std::string> multipart_boundary(std::initializer_list<std::string_view> contents,
                                                     const BoundarySource& source = {});

// multipart_body: the multipart/form-data body (CR LF line ends) with three parts, in this order:
// "response_format" = "verbose_json", "language" = `language`, and "file" named "audio.wav" with Content-Type
// "audio/wav" holding `wav`; then the closing delimiter and a line end. `boundary` must not occur in the parts.
std::string multipart_body(std::string_view boundary, std::string_view language, std::string_view wav);

}  // namespace tavro::asr
