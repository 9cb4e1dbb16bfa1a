// A session's language watch as the session loop keeps it: built from the configuration when the session
// starts, and switched before each stretch with the session's viewing flag.
//
//   LanguageWatch watch = language_watch_new(config);
//   language_watch_follow(watch, flag_is_set(links.viewing), config.both_directions && reverse_pack);
//
// The listening thread only.
#pragma once

#include "engine/languages/language_watch.h"
#include "engine/session_config.h"

namespace tavro::engine {

// Shortest stretches the vote counts: while viewing, and otherwise.
inline constexpr float kViewingStretchSeconds = 3.0f;
inline constexpr float kLiveStretchSeconds = 1.0f;

// language_watch_new: the configuration's extra languages and pair; with detect_language a vote for the
// source, and detection over all languages when detection_modes is on too (off otherwise); the source as
// the target override with others_into_source.
LanguageWatch language_watch_new(const SessionConfig& config);

// language_watch_follow: a watch whose detection is on detects over all languages while viewing and among the
// candidates otherwise; each change sets the vote's shortest stretch (kViewingStretchSeconds,
// kLiveStretchSeconds). `two_way` is on while viewing, with a vote, when `both_ways` (the configuration asks
// for both directions and the reverse pack exists).
void language_watch_follow(LanguageWatch& watch, bool viewing, bool both_ways);

}  // namespace tavro::engine
