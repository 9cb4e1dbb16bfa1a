// Cloud audio on the wire: signed 16-bit little-endian PCM, mono. The engine's samples are 32-bit floats,
// nominally in [-1, 1]; these two conversions are the only way between the two.
//
//   std::vector<std::uint8_t> wire = tavro::cloud::float_to_pcm16(block);   // two bytes per sample
//   std::vector<std::uint8_t> body = tavro::cloud::pcm16_le(block);         // the same, rounded
//   std::vector<float> speech = tavro::cloud::pcm16_to_float(samples);
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tavro::cloud {

// float_to_pcm16: each sample clamped to [-1, 1], times 32767, truncated toward zero, written as two bytes,
// low byte first. 1.0 gives 32767 and -1.0 gives -32767 (never -32768); NaN gives 0.
std::vector<std::uint8_t> float_to_pcm16(std::span<const float> samples);

// pcm16_le: as float_to_pcm16, but rounded half away from zero (0.5 gives 16384, 1.5 and -1.5 give 32767 and
// -32767): the phones server's audio body, which should not lean toward zero.
std::vector<std::uint8_t> pcm16_le(std::span<const float> samples);

// pcm16_to_float: each sample times 2^-15, so -32768 gives exactly -1.0 and 32767 gives 0.999969482421875.
std::vector<float> pcm16_to_float(std::span<const std::int16_t> samples);

}  // namespace tavro::cloud
