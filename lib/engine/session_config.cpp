#include "engine/session_config.h"

namespace tavro::engine {

SessionConfig session_config_clone(const SessionConfig& config) { return config; }

asr::RecognizerKind effective_recognizer_kind(const SessionConfig& config) {
  if (config.recognizer_kind != kRecognizerByLanguage) return static_cast<asr::RecognizerKind>(config.recognizer_kind);
  return asr::is_cjk_language(config.pack.source) ? asr::RecognizerKind::Whisper : asr::RecognizerKind::Parakeet;
}

}  // namespace tavro::engine
