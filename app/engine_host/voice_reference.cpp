#include "engine_host/voice_reference.h"

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include "speech/play/resample_linear.h"

namespace tavro::app::engine_host {
namespace {

constexpr double kRate = 16'000;
constexpr std::size_t kBlock = 256;  // the levels' block: 16 ms at 16 kHz

base::Duration samples_time(std::size_t samples) {
  return std::chrono::microseconds(static_cast<std::int64_t>(samples * 1'000'000 / 16'000));
}

// Reference: the run of speech being played, on the speech worker's thread only.
struct Reference {
  std::shared_ptr<engine::PlaybackLevels> levels;
  base::Clock* clock;
  std::optional<base::SteadyTime> heard_until;  // when the audio taken so far will have been heard
  std::vector<float> rest;                      // samples of a block not yet whole, heard up to heard_until

  void take(const speech::AudioChunk& chunk) {
    if (chunk.rate == 0 || chunk.samples.empty()) return;
    const base::SteadyTime now = clock->now();
    if (!heard_until || *heard_until < now) {
      // A new run of speech: the output has played everything before it.
      heard_until = now;
      rest.clear();
    }
    std::vector<float> at_16k = speech::resample_linear(chunk.samples, chunk.rate / kRate);
    *heard_until += samples_time(at_16k.size());
    rest.insert(rest.end(), at_16k.begin(), at_16k.end());
    const std::size_t whole = rest.size() / kBlock * kBlock;
    if (whole == 0) return;
    const base::SteadyTime end = *heard_until - samples_time(rest.size() - whole);
    engine::record_voice_levels(*levels, std::span<const float>(rest.data(), whole), end);
    rest.erase(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(whole));
  }
};

}  // namespace

speech::PlayedSink voice_playback_reference(std::shared_ptr<engine::PlaybackLevels> levels, base::Clock& clock) {
  if (!levels) return [](const speech::AudioChunk&) {};
  auto reference = std::make_shared<Reference>(Reference{.levels = std::move(levels), .clock = &clock});
  return [reference](const speech::AudioChunk& chunk) { reference->take(chunk); };
}

}  // namespace tavro::app::engine_host
