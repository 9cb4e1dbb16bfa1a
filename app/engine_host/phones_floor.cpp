/*
 * Measures a chunk's loudness, queues it with its change since the same phone's last accepted
 * chunk, and answers where that phone stands in the floor's queue. Audio is queued whatever that
 * place is. The functions take no lock themselves, so the caller must hold the one that guards the
 * PhonesFloor.
 */
#include "engine_host/phones_floor.h"

#include <algorithm>
#include <cmath>

namespace tavro::app::engine_host {
namespace {

FloorStatus floor_status(const PhonesFloor& floor, std::uint32_t phone) {
  const auto at = std::ranges::find(floor.queue, phone);
  if (at == floor.queue.end()) return FloorStatus::Idle;
  return at == floor.queue.begin() ? FloorStatus::On : FloorStatus::Wait;
}

}  // namespace

float floor_level(std::span<const float> samples) {
  // Without this an empty span would divide zero by zero below.
  if (samples.empty()) return kFloorLevelFloor;
  double sum = 0;
  for (float sample : samples) sum += static_cast<double>(sample) * sample;
  // The lower bound keeps log10 away from zero: 10 * log10(1e-10) is -100, the same as
  // kFloorLevelFloor.
  const double mean_square = std::max(sum / static_cast<double>(samples.size()), 1e-10);
  return std::max(static_cast<float>(10.0 * std::log10(mean_square)), kFloorLevelFloor);
}

FloorStatus floor_push_audio(PhonesFloor& floor, std::uint32_t phone, std::span<const float> samples,
                             std::uint64_t request_a, std::int32_t request_b) {
  if (samples.empty()) return floor_status(floor, phone);
  // Checked before last_level is written, since a NaN level stored there would make the phone's
  // next rise NaN too.
  if (!std::ranges::all_of(samples, [](float sample) { return std::isfinite(sample); })) {
    ++floor.refused;
    return floor_status(floor, phone);
  }
  const float level = floor_level(samples);
  const auto last = floor.last_level.find(phone);
  // Read before the next line overwrites it: `last` points at the same map entry, so a later read
  // would make the rise 0 for a known phone.
  const float previous = last != floor.last_level.end() ? last->second : kFloorLevelFloor;
  floor.last_level[phone] = level;
  while (floor.audio.size() >= kFloorQueueMost) {
    floor.audio.pop_front();
    ++floor.dropped;
  }
  floor.audio.push_back({.samples = {samples.begin(), samples.end()},
                         .request_a = request_a,
                         .request_b = request_b,
                         .phone = phone,
                         .level = level,
                         .rise = level - previous});
  return floor_status(floor, phone);
}

}  // namespace tavro::app::engine_host
