/*
 * Turns the session settings into the values that go on the wire: durations become whole
 * milliseconds or samples, hints are tidied, and soniox_start_message puts them together as JSON,
 * leaving out the keys of settings that are not in use.
 */
#include "cloud/realtime/soniox_config.h"

#include <algorithm>

#include "base/unicode.h"

namespace tavro::cloud {

SonioxConfig soniox_default_config() { return {}; }

std::uint64_t duration_ms(base::Duration d) {
  // Tested before the cast, which would turn a negative count into a huge unsigned one.
  if (d.count() <= 0) return 0;
  return static_cast<std::uint64_t>(std::chrono::floor<std::chrono::milliseconds>(d).count());
}

std::uint64_t duration_samples(base::Duration d) { return duration_ms(d) * kSamplesPerMs; }

std::vector<std::string> soniox_hints(std::span<const std::string> hints) {
  std::vector<std::string> kept;
  for (const std::string& hint : hints) {
    const std::string_view trimmed = base::trim_white_space(hint);
    // The comparison is exact after trimming, so "en" and "En" are both kept.
    if (trimmed.empty() || std::ranges::find(kept, trimmed) != kept.end()) continue;
    kept.emplace_back(trimmed);
  }
  return kept;
}

std::uint64_t soniox_endpoint_delay_ms(base::Duration delay) {
  // Rounding comes before the clamp, so zero and negative delays end at the lower bound.
  return std::clamp(duration_ms(delay), kEndpointDelayLeastMs, kEndpointDelayMostMs);
}

nlohmann::json soniox_start_message(const SonioxConfig& config, std::string_view model) {
  nlohmann::json start = nlohmann::json::object();
  start["audio_format"] = "pcm_s16le";
  start["enable_language_identification"] = true;
  if (auto hints = soniox_hints(config.language_hints); !hints.empty()) start["language_hints"] = std::move(hints);
  if (config.endpoint_delay) {
    start["enable_endpoint_detection"] = true;
    start["max_endpoint_delay_ms"] = soniox_endpoint_delay_ms(*config.endpoint_delay);
  }
  start["model"] = std::string(model);
  start["num_channels"] = 1;
  start["sample_rate"] = 16000;
  return start;
}

}  // namespace tavro::cloud
