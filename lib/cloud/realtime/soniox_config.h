// The settings of one realtime recognition session over the Soniox protocol, and the start message every
// connection opens with.
//
//   SonioxConfig config = soniox_default_config();
//   config.language_hints = {"en", "ko"};
//   nlohmann::json start = soniox_start_message(config, grant.model);
//   // {"audio_format":"pcm_s16le","enable_language_identification":true,"language_hints":["en","ko"],
//   //  "model":"...","num_channels":1,"sample_rate":16000}
//
// Durations become milliseconds rounded down (a negative one 0), and samples as 16 per millisecond.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/clock.h"
#include "cloud/trust_roots.h"

namespace tavro::cloud {

// kSonioxUrl: the service's realtime transcription websocket. Only "wss" is accepted for a bearer token.
inline constexpr std::string_view kSonioxUrl = "wss://stt-rt.soniox.com/transcribe-websocket";

// kSamplesPerMs: the session's timeline runs at 16,000 samples per second.
inline constexpr std::uint64_t kSamplesPerMs = 16;

// The bounds of the service's endpoint delay.
inline constexpr std::uint64_t kEndpointDelayLeastMs = 500;
inline constexpr std::uint64_t kEndpointDelayMostMs = 3000;

struct SonioxConfig {
  std::string url = std::string(kSonioxUrl);                  // where every connection goes
  std::vector<std::string> language_hints;                    // language codes for the start message
  base::Duration connect_timeout = std::chrono::seconds(3);   // connect and handshake; also bounds each send
  base::Duration step = std::chrono::milliseconds(100);       // least audio per binary message
  base::Duration longest_wait = std::chrono::seconds(2);      // the handle's longest wait for final results
  base::Duration lead = std::chrono::milliseconds(500);       // how far before a stretch the handle's pieces start
  base::Duration finalize_gap = std::chrono::seconds(1);      // least time between two finalize messages
  base::Duration keepalive_after = std::chrono::seconds(10);  // idle time before a keepalive message
  base::Duration renew_before = std::chrono::seconds(30);     // a replacement is opened this long before expiry
  base::Duration retry_first = std::chrono::seconds(30);      // first wait after a failure
  base::Duration retry_longest = std::chrono::seconds(300);   // the wait never grows beyond it
  std::optional<base::Duration> endpoint_delay;               // set: the service's endpoint detection is on
  TrustRoots roots = TrustRoots::built_in();                  // the roots the service's certificate must lead to
};

// soniox_default_config: the settings above.
SonioxConfig soniox_default_config();

// duration_ms: whole milliseconds of `d`, rounded down; 0 for a negative duration.
std::uint64_t duration_ms(base::Duration d);

// duration_samples: duration_ms(d) × 16.
std::uint64_t duration_samples(base::Duration d);

// soniox_hints: `hints` trimmed of white space, empty ones and later duplicates dropped, in their first order.
std::vector<std::string> soniox_hints(std::span<const std::string> hints);

// soniox_endpoint_delay_ms: `delay` in whole milliseconds, raised to 500 and lowered to 3,000.
std::uint64_t soniox_endpoint_delay_ms(base::Duration delay);

// soniox_start_message: the first message of a connection for the grant's `model`: the audio format, language
// identification, the hints (when any are left) and the endpoint detection (when `endpoint_delay` is set).
nlohmann::json soniox_start_message(const SonioxConfig& config, std::string_view model);

}  // namespace tavro::cloud
