// What the floor's tests share: instants on a fixed origin, synthetic pieces at a chosen level, and the phones
// buffer emptied through the engine's own reader (PhonesInput on a manual clock).
#pragma once

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <numbers>
#include <ostream>
#include <vector>

#include "base/clock.h"
#include "engine/listen/phone_audio.h"
#include "engine/listen/recording_input.h"
#include "engine/testing/phone_audio_inside.h"
#include "sharing/phones/floor/phones_floor.h"

namespace tavro::engine {

// PrintTo: a run as the tests' failures show it, "8000 of 1".
inline void PrintTo(const PhoneRun& run, std::ostream* out) { *out << run.count << " of " << run.id; }

}  // namespace tavro::engine

namespace tavro::app::sharing {

inline void PrintTo(FloorStatus status, std::ostream* out) { *out << floor_status_word(status); }

}  // namespace tavro::app::sharing

namespace tavro::app::sharing::testing {

// at: the instant `ms` milliseconds after the tests' origin.
inline base::SteadyTime at(std::int64_t ms) { return base::SteadyTime{} + std::chrono::milliseconds(ms); }

// tone: `count` samples of a sine (its pitch set by `pitch`, so that phones differ) whose level, as the floor
// measures it (10 × log10 of the mean square), is `db`; `offset` continues the sine of an earlier piece.
inline std::vector<float> tone(std::size_t count, float db, std::size_t offset = 0, double pitch = 440) {
  std::vector<float> samples(count);
  for (std::size_t i = 0; i < count; ++i) {
    samples[i] = static_cast<float>(std::sin(2 * std::numbers::pi * pitch * static_cast<double>(offset + i) / 16000));
  }
  double sum = 0;
  for (float s : samples) sum += static_cast<double>(s) * s;
  const double scale = std::sqrt(std::pow(10.0, db / 10.0) / (sum / static_cast<double>(count)));
  for (float& s : samples) s = static_cast<float>(s * scale);
  return samples;
}

// merged: `runs` with neighbouring runs of one phone joined (the buffer emptied in several reads).
inline std::vector<engine::PhoneRun> merged(const std::vector<engine::PhoneRun>& runs) {
  std::vector<engine::PhoneRun> out;
  for (const engine::PhoneRun& run : runs) {
    if (!out.empty() && out.back().id == run.id) {
      out.back().count += run.count;
    } else {
      out.push_back(run);
    }
  }
  return out;
}

// HubReader: the engine's side of a phones buffer. Each drain reads everything waiting, as the session's input
// would once its reader catches up, and keeps the runs and samples it took in order.
class HubReader {
 public:
  explicit HubReader(std::shared_ptr<engine::PhoneAudio> hub) : hub_(hub), input_(hub, clock_), start_(clock_.now()) {}

  // drain: empties the buffer; its runs and samples are added to taken_runs() and taken().
  void drain() {
    const std::vector<engine::PhoneRun> runs = engine::testing::PhoneAudioInside::runs(*hub_);
    const std::size_t waiting = hub_->waiting();
    if (waiting == 0) return;
    const std::uint64_t chunks = (waiting + engine::kChunkSamples - 1) / engine::kChunkSamples;
    const auto due = start_ + std::chrono::microseconds(static_cast<std::int64_t>(input_.next_chunk() + chunks - 1) *
                                                        engine::kChunkMicros);
    if (due > clock_.now()) clock_.advance(due - clock_.now());
    const engine::AudioRead read = input_.audio_input_read();
    std::vector<float> samples;
    for (const auto& chunk : read.chunks) samples.insert(samples.end(), chunk.begin(), chunk.end());
    samples.resize(waiting);  // the last chunk is padded with zeros
    taken_.insert(taken_.end(), samples.begin(), samples.end());
    runs_.insert(runs_.end(), runs.begin(), runs.end());
    runs_ = merged(runs_);
  }

  const std::vector<engine::PhoneRun>& taken_runs() const { return runs_; }
  const std::vector<float>& taken() const { return taken_; }

 private:
  std::shared_ptr<engine::PhoneAudio> hub_;
  base::ManualClock clock_;
  engine::PhonesInput input_;
  base::SteadyTime start_;
  std::vector<engine::PhoneRun> runs_;
  std::vector<float> taken_;
};

}  // namespace tavro::app::sharing::testing
