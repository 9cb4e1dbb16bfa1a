/*
 * Converts between float samples and 16-bit PCM; both float-to-byte forms share one loop and
 * differ only in whether the scaled value is rounded before the integer cast.
 */
#include "cloud/pcm16.h"

#include <algorithm>
#include <cmath>

namespace tavro::cloud {

namespace {

std::vector<std::uint8_t> to_pcm16(std::span<const float> samples, bool round) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(samples.size() * 2);
  for (const float x : samples) {
    std::int16_t value = 0;
    // NaN compares false with both bounds, so clamping would let it through to a cast with no
    // defined result.
    if (!std::isnan(x)) {
      // In double the product is exact: 0.5 gives 16383.5, which truncates to 16383 and rounds to
      // 16384.
      double scaled = std::clamp(static_cast<double>(std::clamp(x, -1.0f, 1.0f)) * 32767.0, -32768.0, 32767.0);
      if (round) scaled = std::round(scaled);     // half away from zero
      value = static_cast<std::int16_t>(scaled);  // truncates toward zero
    }
    // The unsigned copy keeps the bit pattern: -32767 becomes 0x8001, written as 01 80.
    const auto bits = static_cast<std::uint16_t>(value);
    bytes.push_back(static_cast<std::uint8_t>(bits & 0xff));
    bytes.push_back(static_cast<std::uint8_t>(bits >> 8));
  }
  return bytes;
}

}  // namespace

std::vector<std::uint8_t> float_to_pcm16(std::span<const float> samples) { return to_pcm16(samples, false); }

std::vector<std::uint8_t> pcm16_le(std::span<const float> samples) { return to_pcm16(samples, true); }

std::vector<float> pcm16_to_float(std::span<const std::int16_t> samples) {
  std::vector<float> out;
  out.reserve(samples.size());
  for (const std::int16_t s : samples) out.push_back(static_cast<float>(s) * 0x1p-15f);
  return out;
}

}  // namespace tavro::cloud
