// The system recognizer session: instead of loading models, the listening thread keeps the host's recognizer
// running, starts it again 500 ms after each recoverable stop (neither counted nor limited), waits while it is
// not available, turns its reports into the session's events and finished lines, and, with a Boost route,
// puts phone Boost in front of it until Boost first fails.
//
//   recognizer_restart_loop(*config.system_recognizer, config, links, options);   // until a stop flag
//
// Every sleep and wait reads `options.clock`; no wait but the 500 ms before a restart, the first second of
// waiting and the cloud's finalize wait is longer than 200 ms without a look at the stop flags.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/error.h"
#include "engine/boost/cloud_start.h"
#include "engine/services/session_loop.h"
#include "engine/services/system_recognizer.h"
#include "engine/session_config.h"
#include "vad/voice_detector.h"

namespace tavro::engine {

// The loop's waits.
inline constexpr auto kPausedStep = std::chrono::milliseconds(20);
inline constexpr auto kFirstWait = std::chrono::seconds(1);
inline constexpr auto kAvailablePoll = std::chrono::milliseconds(200);
inline constexpr auto kEventWait = std::chrono::milliseconds(200);
inline constexpr auto kRestartAfter = std::chrono::milliseconds(500);

// kNotAvailable: the reason of the status waiting.
inline constexpr std::string_view kNotAvailable = "the system recognizer is not available";

// phone_boost_detector: the voice detector of phone Boost (0.5, 300, 100; 1000 and 12000 ms).
Result<vad::VoiceDetector> phone_boost_detector();

struct SystemSessionOptions {
  base::Clock* clock = &base::system_clock();
  BoostCloud cloud;  // used with a Boost route
  std::function<Result<vad::VoiceDetector>()> detector = phone_boost_detector;
  std::uint64_t first_line_id = 0;  // the session's first line number
};

// LineLanguage: what a heard code means for the session's lines.
struct LineLanguage {
  enum class Kind : std::uint8_t { Source, AsIs, ByPack, Unsupported };
  Kind kind = Kind::Source;
  std::string code;  // AsIs: the kept code; ByPack: the pack's pair; Unsupported: the heard base

  friend bool operator==(const LineLanguage&, const LineLanguage&) = default;
};

// others_wanted: whether the session listens for languages beside its own (language detection on).
bool others_wanted(const SessionConfig& config);

// stream_language: a host's code against the session: its source, a target or further language kept as is, a
// pack language with a pack into the target (when others are wanted), or unsupported.
LineLanguage stream_language(const SessionConfig& config, std::string_view code);

// recognizer_restart_loop: the session described above, until links.stop or links.finishing is set or the
// recognizer fails for good. Each start names the source and, while others are wanted, the pack languages
// other than exactly the source that the session routes (other_routed_languages, extra_packs.h).
void recognizer_restart_loop(SystemRecognizer& recognizer, const SessionConfig& config, RecognitionLinks& links,
                             const SystemSessionOptions& options);

}  // namespace tavro::engine
