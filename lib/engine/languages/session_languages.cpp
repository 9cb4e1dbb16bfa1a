/*
 * Builds a watch from the session configuration and then adjusts its mode, shortest stretch and
 * two-way flag to the viewing flag.
 */
#include "engine/languages/session_languages.h"

namespace tavro::engine {

LanguageWatch language_watch_new(const SessionConfig& config) {
  LanguageWatch watch;
  watch.extras = config.extra_languages;
  watch.pair = config.pack;
  if (config.detect_language) watch.vote = asr::language_vote_new(config.pack.source);
  watch.mode = watch.vote && config.detection_modes ? kDetectionAll : kDetectionOff;
  if (config.others_into_source) watch.target_override = config.pack.source;
  return watch;
}

void language_watch_follow(LanguageWatch& watch, bool viewing, bool both_ways) {
  if (watch.mode != kDetectionOff) {
    const std::uint8_t mode = viewing ? kDetectionAll : kDetectionCandidates;
    // Writing only on a change leaves a minimum set elsewhere alone. A new watch already in
    // kDetectionAll therefore keeps the vote's initial minimum when its first call is for viewing.
    if (mode != watch.mode) {
      watch.mode = mode;
      if (watch.vote) watch.vote->minimum_seconds = viewing ? kViewingStretchSeconds : kLiveStretchSeconds;
    }
  }
  watch.two_way = watch.vote && both_ways && viewing;
}

}  // namespace tavro::engine
