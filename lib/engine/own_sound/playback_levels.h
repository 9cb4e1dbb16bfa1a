// The echo leak check: when one session's audio is also played into the room, it leaks into the microphone of
// a second session, which would caption the same voices again. The reference session records the loudness of
// everything it captures, 16 ms blocks in a ring of 120 s; the checking session compares the loudness curve of
// each finished utterance with the ring around the same moment, and drops the utterance when the two move
// together closely. Instants are monotonic, so that a change of the wall clock cannot shift the comparison.
// The program's own voice records into the same ring, its blocks marked, and only while it speaks (after its
// last block it was silent): an utterance too short to compare is held against those blocks instead, since a
// short line read aloud and heard again would be read aloud again for ever.
//
//   auto levels = new_playback_levels(clock);                        // once, at start-up
//   record_playback_levels(*levels, chunk, chunk_end);               // the reference session, every chunk
//   record_voice_levels(*levels, spoken, heard_end);                 // or the program's voice, every chunk
//   if (block_levels(*levels, utterance, utterance_end)) discard();  // the checking session
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

#include "base/clock.h"

namespace tavro::engine {

inline constexpr std::size_t kLevelBlock = 256;       // samples at 16 kHz: 16 ms
inline constexpr std::size_t kLevelRing = 7'500;      // blocks: 120 s
inline constexpr std::size_t kLeakShortest = 19'200;  // samples: utterances under 1.2 s are never compared

// PlaybackLevels: one per process, shared by reference count; everything behind `mutex`.
struct PlaybackLevels {
  std::mutex mutex;
  std::optional<std::uint64_t> last;  // the highest block index written
  std::array<float, kLevelRing> levels{};
  std::bitset<kLevelRing> voice;  // the blocks the program's own voice wrote
  base::SteadyTime created;       // block indexes count from here
};

// LeakRole: what a session does with the shared levels.
enum class LeakRole : std::uint8_t {
  Reference = 0,  // records every chunk it captures
  Checking = 1,   // checks every utterance against the record
};

// EchoLeak: a session's part in the check.
struct EchoLeak {
  LeakRole role = LeakRole::Reference;
  std::shared_ptr<PlaybackLevels> levels;
};

// new_playback_levels: an empty ring created now.
std::shared_ptr<PlaybackLevels> new_playback_levels(base::Clock& clock = base::system_clock());

// record_playback_levels: writes the levels of the run's whole blocks, the last one ending at `end`. Blocks
// skipped since the last write read as silence (at most one lap cleared); a late run overwrites its places
// without moving `last`. Nothing for an end before the ring's creation.
void record_playback_levels(PlaybackLevels& levels, std::span<const float> samples, base::SteadyTime end);

// record_voice_levels: record_playback_levels for the program's own voice, its blocks marked as the voice's.
void record_voice_levels(PlaybackLevels& levels, std::span<const float> samples, base::SteadyTime end);

// block_levels: whether the run, heard until `end`, is leaked sound: the reference played (at least half its
// compared blocks at 0.004 or more) and the two curves correlate at 0.85 or more at some lag from 400 ms
// before to 96 ms after. A run under 1.2 s is not compared, nor one the record does not reach back to; the
// blocks after the program's own voice ended read as silence. A run too short to compare, by its length or by
// its sound (from its first to its last block at 0.004 or more), is leaked sound when the program's own voice
// played (a marked block at 0.004 or more) in the blocks a comparison would read.
bool block_levels(PlaybackLevels& levels, std::span<const float> samples, base::SteadyTime end);

// leak_matches_playback: one lag of block_levels; `mic` the run's block levels, `start` the ring block
// compared with the first of them at lag 0. The caller holds the ring's lock.
bool leak_matches_playback(const PlaybackLevels& levels, std::span<const float> mic, std::uint64_t start,
                           std::uint64_t lag);

}  // namespace tavro::engine
