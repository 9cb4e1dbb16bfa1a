// The host's marks of lines whose heard language was unsure.
//
// The session tells, with each line's audio span (a Heard event), whether the language it heard there was
// unsure; the host keeps those lines as candidates and marks the finished line's payload with
// "lang_unsure": true, so that the page can offer to correct the language. One speaker is asked at most
// once every 180 seconds of the meeting: later unsure lines of the same speaker within that time stay
// unmarked. A line marked once is marked again when a new version of it comes (refined, retranslated).
//
//   UnsureLanguage unsure;                          // owned by the host's thread
//   lang_unsure_heard(unsure, heard);               // for every Heard event
//   lang_unsure_mark(unsure, event, payload);       // for every event, after its payload is built
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/event.h"

namespace tavro::app::engine_host {

// kUnsureRing: how many candidates, and how many marked lines, are remembered.
inline constexpr std::size_t kUnsureRing = 32;
// kUnsureQuietSeconds: the time after a speaker's marked line within which its unsure lines stay unmarked.
inline constexpr double kUnsureQuietSeconds = 180;

struct UnsureLanguage {
  std::deque<std::pair<std::uint64_t, double>> candidates;     // (line id, start in seconds), oldest first
  std::deque<std::uint64_t> marked;                            // the ids of the lines marked, oldest first
  std::map<std::optional<std::uint32_t>, double> last_marked;  // speaker (none: unknown) → start of its mark
};

// lang_unsure_heard: keeps the line of a Heard event whose language was unsure as a candidate (the oldest
// dropped beyond kUnsureRing); a Heard without the mark changes nothing.
void lang_unsure_heard(UnsureLanguage& unsure, const engine::Event::Heard& heard);

// lang_unsure_mark: for a Line event: sets payload["lang_unsure"] to true when the line was marked before,
// or when it is a candidate (taken out) whose speaker has no mark less than kUnsureQuietSeconds before it;
// the new mark is remembered for the speaker and the line. Other events, and lines that are no candidate,
// change nothing.
void lang_unsure_mark(UnsureLanguage& unsure, const engine::Event& event, nlohmann::json& payload);

}  // namespace tavro::app::engine_host
