// The phones floor's audio: chunks of a phone's speech with their loudness, queued for the session, and the
// phone's place in the queue of phones that asked for the floor.
//
// The chunks come from phones on the local network: a chunk with a sample that is not a finite number is
// refused whole, and the audio queue holds at most kFloorQueueMost chunks, the oldest dropped (and counted)
// to make room, so that no phone can fill the memory.
//
//   std::lock_guard lock(floor_mutex);   // the phones server's lock of the floor
//   FloorStatus status = floor_push_audio(floor, phone, samples, request_at, request_seq);
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <span>
#include <vector>

namespace tavro::app::engine_host {

// kFloorQueueMost: the most chunks the audio queue holds (about a minute of 100 ms chunks).
inline constexpr std::size_t kFloorQueueMost = 600;
// kFloorLevelFloor: the level of silence, in decibels.
inline constexpr float kFloorLevelFloor = -100.0f;

// FloorChunk: one chunk of a phone's audio as queued.
struct FloorChunk {
  std::vector<float> samples;
  std::uint64_t request_a = 0;  // the two values of the phone's request, kept for the phones server
  std::int32_t request_b = 0;
  std::uint32_t phone = 0;
  float level = kFloorLevelFloor;  // decibels
  float rise = 0;                  // decibels above the phone's previous level
};

// PhonesFloor: the parts of the phones server's floor used here; guarded by that server's lock.
struct PhonesFloor {
  std::vector<std::uint32_t> queue;  // phones in the order they asked for the floor
  std::deque<FloorChunk> audio;      // at most kFloorQueueMost
  std::map<std::uint32_t, float> last_level;
  std::uint64_t dropped = 0;  // chunks dropped from a full queue
  std::uint64_t refused = 0;  // chunks refused for samples that are not finite
};

// FloorStatus: the phone's place: not queued ("idle"), holding the floor ("on"), waiting ("wait").
enum class FloorStatus : std::uint8_t { Idle = 0, On = 1, Wait = 2 };

// floor_level: 10 × log10 of the mean square (at least 1e-10), at least kFloorLevelFloor.
float floor_level(std::span<const float> samples);

// floor_push_audio: queues a non-empty chunk of finite samples with its level (stored as the phone's last)
// and its rise over the phone's previous level (kFloorLevelFloor when there was none); an empty chunk, or
// one with a sample that is not finite (counted in `refused`), changes nothing else. Answers the phone's
// floor status either way.
FloorStatus floor_push_audio(PhonesFloor& floor, std::uint32_t phone, std::span<const float> samples,
                             std::uint64_t request_a, std::int32_t request_b);

}  // namespace tavro::app::engine_host
