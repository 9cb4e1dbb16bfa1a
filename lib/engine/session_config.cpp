/*
 * Derives the starting packs and the recognizer kind from a session's configuration, and copies
 * it; the functions keep no state.
 */
#include "engine/session_config.h"

namespace tavro::engine {

std::vector<translate::GlossaryPack> packs_in_use(const SessionConfig& config) {
  std::vector<translate::GlossaryPack> packs = config.session_names;
  packs.insert(packs.end(), config.chosen_packs.begin(), config.chosen_packs.end());
  return packs;
}

SessionConfig session_config_clone(const SessionConfig& config) { return config; }

asr::RecognizerKind effective_recognizer_kind(const SessionConfig& config) {
  // A byte other than 255 is cast as it stands, so 3 gives Nemotron even for a "ko" source.
  if (config.recognizer_kind != kRecognizerByLanguage) return static_cast<asr::RecognizerKind>(config.recognizer_kind);
  return asr::is_cjk_language(config.pack.source) ? asr::RecognizerKind::Whisper : asr::RecognizerKind::Parakeet;
}

}  // namespace tavro::engine
