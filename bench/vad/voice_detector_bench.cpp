// voice_detector_push over 10 minutes of speech and silence, single thread, against a bare loop that only runs
// the Silero session on the same frames in the same run. The ratio is the detector's own cost (normaliser, ring,
// state machine, collector) on top of the model; the real-time factor is audio time over processing time.
//
// Counters, from the thread's CPU time: detector_fps and bare_fps (frames per second), overhead_pct = (detector
// time / bare time − 1) × 100 (goal: under 5), realtime_x = seconds of audio per second of processing.
#include <time.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include <benchmark/benchmark.h>

#include "runtime/session_builder.h"
#include "runtime/tensor.h"
#include "vad/silero.h"
#include "vad/testing/speech.h"
#include "vad/units.h"
#include "vad/voice_detector.h"

namespace {

namespace vad = tavro::vad;
namespace runtime = tavro::runtime;

// thread_seconds: CPU time of the calling thread. Both loops run on this thread alone (one intra-op thread runs
// on the caller), so CPU time measures them without the other work of a busy machine.
double thread_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

constexpr double kAudioSeconds = 600.0;

// Ten minutes of synthesised sentences with pauses of half a second to two seconds between them.
const std::vector<float>& audio() {
  static const std::vector<float> samples = [] {
    const char* sentences[] = {
        "The meeting starts at nine and the budget is the first point on the list",
        "Could you send me the slides after the call please",
        "We tested the new version for two weeks and found three problems",
        "Thank you everyone see you next time",
    };
    std::vector<std::vector<float>> spoken;
    for (int i = 0; i < 4; ++i) {
      auto s = vad::testing::spoken_samples(sentences[i], {.lead_s = 0.5 + 0.5 * i, .tail_s = 0.0});
      if (!s) {
        std::fprintf(stderr, "vad bench: %s\n", s.error().message.c_str());
        std::exit(1);
      }
      spoken.push_back(std::move(*s));
    }
    const auto total = static_cast<std::size_t>(kAudioSeconds * vad::kSampleRate);
    std::vector<float> out;
    out.reserve(total);
    for (std::size_t i = 0; out.size() < total; ++i) {
      const auto& sentence = spoken[i % spoken.size()];
      out.insert(out.end(), sentence.begin(), sentence.begin() + std::min(sentence.size(), total - out.size()));
    }
    return out;
  }();
  return samples;
}

// The reference: the same session inputs and outputs, nothing else.
class BareSilero {
 public:
  BareSilero() {
    auto builder = runtime::cpu_session_builder();
    auto session = builder ? builder->build_from_memory(vad::silero_model_bytes())
                           : tavro::Result<runtime::Session>(std::unexpected(builder.error()));
    if (!session) {
      std::fprintf(stderr, "vad bench: %s\n", session.error().message.c_str());
      std::exit(1);
    }
    session_.emplace(std::move(*session));
    static constexpr std::int64_t kWindow[] = {1, 576};
    static constexpr std::int64_t kState[] = {2, 1, 128};
    window_tensor_ = std::move(*runtime::Tensor::view(std::span<float>(window_), kWindow));
    state_tensor_ = std::move(*runtime::Tensor::view(std::span<float>(state_), kState));
    rate_tensor_ = std::move(*runtime::Tensor::view(std::span<std::int64_t>(&rate_, 1), {}));
  }

  float run(std::span<const float> frame) {
    std::copy(frame.begin(), frame.end(), window_.begin() + 64);
    static const char* const kOutputs[] = {"output", "stateN"};
    const runtime::Input inputs[] = {{"input", &window_tensor_}, {"state", &state_tensor_}, {"sr", &rate_tensor_}};
    auto outputs = session_->run(inputs, kOutputs);
    if (!outputs) std::exit(1);
    auto state = (*outputs)[1].data<float>();
    std::copy(state->begin(), state->end(), state_.begin());
    std::copy(window_.end() - 64, window_.end(), window_.begin());
    return (*(*outputs)[0].data<float>())[0];
  }

 private:
  std::optional<runtime::Session> session_;
  std::array<float, 576> window_{};
  std::array<float, 256> state_{};
  std::int64_t rate_ = 16000;
  runtime::Tensor window_tensor_, state_tensor_, rate_tensor_;
};

// Both loops go over the audio block by block, taking turns (and turns at going first), so that a machine whose
// load changes during the run slows both alike.
constexpr std::size_t kBlockFrames = 128;

struct Timings {
  double bare = 0;
  double detector = 0;
  std::size_t utterances = 0;
};

Timings run_both(const std::vector<float>& samples) {
  BareSilero bare;
  auto detector = vad::voice_detector_new(vad::VadConfig{}, 1000, 12000);
  if (!detector) std::exit(1);
  Timings timings;
  float sum = 0;
  const std::size_t frames = samples.size() / vad::kFrameSamples;
  auto bare_block = [&](std::size_t first, std::size_t last) {
    const double start = thread_seconds();
    for (std::size_t f = first; f < last; ++f) {
      sum += bare.run(std::span(samples).subspan(f * vad::kFrameSamples, vad::kFrameSamples));
    }
    timings.bare += thread_seconds() - start;
  };
  auto detector_block = [&](std::size_t first, std::size_t last) {
    const double start = thread_seconds();
    for (std::size_t f = first; f < last; ++f) {
      auto step =
          vad::voice_detector_push(*detector, std::span(samples).subspan(f * vad::kFrameSamples, vad::kFrameSamples));
      if (!step) std::exit(1);
      if (step->utterance) ++timings.utterances;
    }
    timings.detector += thread_seconds() - start;
  };
  for (std::size_t first = 0, block = 0; first < frames; first += kBlockFrames, ++block) {
    const std::size_t last = std::min(first + kBlockFrames, frames);
    if (block % 2 == 0) {
      bare_block(first, last);
      detector_block(first, last);
    } else {
      detector_block(first, last);
      bare_block(first, last);
    }
  }
  benchmark::DoNotOptimize(sum);
  return timings;
}

void BM_VoiceDetectorPush(benchmark::State& state) {
  const std::vector<float>& samples = audio();
  const double frames = static_cast<double>(samples.size() / vad::kFrameSamples);
  Timings total;
  for (auto _ : state) {
    const Timings t = run_both(samples);
    total.bare += t.bare;
    total.detector += t.detector;
    total.utterances += t.utterances;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["detector_fps"] = frames * runs / total.detector;
  state.counters["bare_fps"] = frames * runs / total.bare;
  state.counters["overhead_pct"] = (total.detector / total.bare - 1.0) * 100.0;
  state.counters["realtime_x"] = kAudioSeconds * runs / total.detector;
  state.counters["utterances"] = static_cast<double>(total.utterances) / runs;
}

BENCHMARK(BM_VoiceDetectorPush)->Iterations(2)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
