// voice_detector_push over 10 minutes of speech and silence, on one thread, against bare loops written on the ONNX
// Runtime C API itself: the same Silero model with one intra-op thread, the same 512-sample windows with their 64
// samples of context, the same state, nothing else. One bare loop calls plain Run (which allocates the outputs at
// every run), the other runs a binding with the outputs bound once to buffers of its own (IoBinding). The frames the
// bare loops see are the detector's own, loudness-normalised frames, so all three give the same probabilities.
//
// The bare loops run on the detector's own session, each with its own inputs, outputs and binding: two sessions of
// one model run up to two percent apart from one making to the next (where their weights land), more than the
// detector's own work, while two loops on one session run alike. Each loop reads a copy of the frames of its own,
// as the detector reads its own samples: a loop reading the frames another loop had just read found them in the
// cache, and ran faster for it.
//
// The three loops go over the audio in blocks of 64 frames, taking turns (the one going first rotates), timed by
// the thread's CPU time. Counters: detector_rtf, run_rtf and bound_rtf = seconds of audio per second of processing;
// overhead_pct = the detector's time over the faster bare loop's, minus one, in percent (goal: at most 1), from the
// median of the per-block ratios; "ratio" = bare time / detector time against the bound loop.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>
#include <onnxruntime_c_api.h>

#include "support/turns.h"
#include "vad/normalize.h"
#include "vad/silero.h"
#include "vad/testing/speech.h"
#include "vad/units.h"
#include "vad/voice_detector.h"

namespace {

namespace vad = tavro::vad;
using tavro::bench::Clock;
using tavro::bench::seconds_now;

constexpr double kAudioSeconds = 600.0;
constexpr std::size_t kBlockFrames = 64;

[[noreturn]] void die(const char* what) {
  std::fprintf(stderr, "vad bench: %s\n", what);
  std::exit(1);
}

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
      if (!s) die(s.error().message.c_str());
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

// The frames as the detector hands them to its model: loudness-normalised, in order.
const std::vector<float>& normalised() {
  static const std::vector<float> samples = [] {
    std::vector<float> out = audio();
    out.resize(out.size() / vad::kFrameSamples * vad::kFrameSamples);
    vad::LoudnessNormalizer normalizer;
    for (std::size_t at = 0; at < out.size(); at += vad::kFrameSamples) {
      const auto frame = std::span(out).subspan(at, vad::kFrameSamples);
      vad::loudness_normalize(normalizer, frame, frame);
    }
    return out;
  }();
  return samples;
}

const OrtApi& api() {
  static const OrtApi* table = OrtGetApiBase()->GetApi(ORT_API_VERSION);
  return *table;
}

void check(OrtStatus* status) {
  if (status == nullptr) return;
  std::fprintf(stderr, "vad bench: %s\n", api().GetErrorMessage(status));
  std::exit(1);
}

// The reference: Silero on the bare C API, on a session made elsewhere. Bound: outputs bound once to buffers of its
// own; otherwise plain Run.
class BareSilero {
 public:
  BareSilero(OrtSession* session, bool bound) : bound_(bound), session_(session) {
    const OrtApi& a = api();
    check(a.CreateCpuMemoryInfo(OrtArenaAllocator, OrtMemTypeDefault, &memory_));
    static constexpr std::int64_t kWindow[] = {1, 576};
    static constexpr std::int64_t kState[] = {2, 1, 128};
    static constexpr std::int64_t kProbability[] = {1, 1};
    window_value_ = float_tensor(window_.data(), window_.size(), kWindow, 2);
    state_value_ = float_tensor(state_.data(), state_.size(), kState, 3);
    check(a.CreateTensorWithDataAsOrtValue(memory_, &rate_, sizeof rate_, nullptr, 0,
                                           ONNX_TENSOR_ELEMENT_DATA_TYPE_INT64, &rate_value_));
    if (bound_) {
      probability_value_ = float_tensor(&probability_, 1, kProbability, 2);
      next_state_value_ = float_tensor(next_state_.data(), next_state_.size(), kState, 3);
      check(a.CreateIoBinding(session_, &binding_));
      check(a.BindInput(binding_, "input", window_value_));
      check(a.BindInput(binding_, "state", state_value_));
      check(a.BindInput(binding_, "sr", rate_value_));
      check(a.BindOutput(binding_, "output", probability_value_));
      check(a.BindOutput(binding_, "stateN", next_state_value_));
    }
  }
  BareSilero(const BareSilero&) = delete;
  BareSilero& operator=(const BareSilero&) = delete;
  ~BareSilero() {
    const OrtApi& a = api();
    if (binding_ != nullptr) a.ReleaseIoBinding(binding_);
    for (OrtValue* v : {window_value_, state_value_, rate_value_, probability_value_, next_state_value_}) {
      if (v != nullptr) a.ReleaseValue(v);
    }
    a.ReleaseMemoryInfo(memory_);
  }

  float run(const float* frame) {
    const OrtApi& a = api();
    std::copy(frame, frame + vad::kFrameSamples, window_.begin() + 64);
    float p = 0;
    if (bound_) {
      check(a.RunWithBinding(session_, nullptr, binding_));
      std::copy(next_state_.begin(), next_state_.end(), state_.begin());
      p = probability_;
    } else {
      static const char* const kInputs[] = {"input", "state", "sr"};
      static const char* const kOutputs[] = {"output", "stateN"};
      const OrtValue* inputs[] = {window_value_, state_value_, rate_value_};
      OrtValue* outputs[2] = {nullptr, nullptr};
      check(a.Run(session_, nullptr, kInputs, inputs, 3, kOutputs, 2, outputs));
      float* probability = nullptr;
      float* next_state = nullptr;
      check(a.GetTensorMutableData(outputs[0], reinterpret_cast<void**>(&probability)));
      check(a.GetTensorMutableData(outputs[1], reinterpret_cast<void**>(&next_state)));
      p = *probability;
      std::copy(next_state, next_state + state_.size(), state_.begin());
      a.ReleaseValue(outputs[0]);
      a.ReleaseValue(outputs[1]);
    }
    std::copy(window_.end() - 64, window_.end(), window_.begin());
    return p;
  }

 private:
  OrtValue* float_tensor(float* data, std::size_t count, const std::int64_t* shape, std::size_t rank) {
    OrtValue* value = nullptr;
    check(api().CreateTensorWithDataAsOrtValue(memory_, data, count * sizeof(float), shape, rank,
                                               ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT, &value));
    return value;
  }

  bool bound_;
  OrtSession* session_;
  OrtMemoryInfo* memory_ = nullptr;
  OrtIoBinding* binding_ = nullptr;
  std::array<float, 576> window_{};
  std::array<float, 256> state_{};
  std::array<float, 256> next_state_{};
  float probability_ = 0;
  std::int64_t rate_ = 16000;
  OrtValue* window_value_ = nullptr;
  OrtValue* state_value_ = nullptr;
  OrtValue* rate_value_ = nullptr;
  OrtValue* probability_value_ = nullptr;
  OrtValue* next_state_value_ = nullptr;
};

void BM_VoiceDetectorPush(benchmark::State& state) {
  const std::vector<float>& samples = audio();
  const std::vector<float> frames_for_run = normalised();
  const std::vector<float> frames_for_bound = normalised();
  const std::size_t frames = frames_for_run.size() / vad::kFrameSamples;
  tavro::bench::Turns against_run(Clock::Thread);
  tavro::bench::Turns against_bound(Clock::Thread);
  double detector_s = 0, run_s = 0, bound_s = 0;
  std::size_t utterances = 0;
  bool same = true;
  for (auto _ : state) {
    auto silero = vad::SileroModel::create();
    if (!silero) die(silero.error().message.c_str());
    OrtSession* const session = (*silero)->session().handle();
    auto detector = vad::voice_detector_with_scorer(std::move(*silero), vad::VadConfig{}, 1000, 12000);
    BareSilero run(session, false);
    BareSilero bound(session, true);
    std::vector<float> ours(frames), by_run(frames), by_binding(frames);
    for (std::size_t first = 0, turn = 0; first < frames; first += kBlockFrames, ++turn) {
      const std::size_t last = std::min(first + kBlockFrames, frames);
      const auto detector_block = [&] {
        for (std::size_t f = first; f < last; ++f) {
          auto step = vad::voice_detector_push(detector,
                                               std::span(samples).subspan(f * vad::kFrameSamples, vad::kFrameSamples));
          if (!step) die(step.error().message.c_str());
          ours[f] = step->probability;
          if (step->utterance) ++utterances;
        }
      };
      const auto bare_block = [&](BareSilero& bare, const std::vector<float>& in, std::vector<float>& out) {
        for (std::size_t f = first; f < last; ++f) out[f] = bare.run(in.data() + f * vad::kFrameSamples);
      };
      double times[3] = {};
      for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t side = (turn + k) % 3;
        const double start = seconds_now(Clock::Thread);
        if (side == 0) detector_block();
        if (side == 1) bare_block(run, frames_for_run, by_run);
        if (side == 2) bare_block(bound, frames_for_bound, by_binding);
        times[side] = seconds_now(Clock::Thread) - start;
      }
      against_run.add(times[0], times[1]);
      against_bound.add(times[0], times[2]);
      detector_s += times[0];
      run_s += times[1];
      bound_s += times[2];
    }
    same = same && ours == by_run && ours == by_binding;
  }
  const double passes = static_cast<double>(state.iterations());
  const auto bound_ratio = against_bound.ratio();
  const auto run_ratio = against_run.ratio();
  const double best = std::min(bound_ratio.median, run_ratio.median);  // the faster bare loop
  const double overhead = (1.0 / best - 1.0) * 100.0;
  state.counters["detector_rtf"] = kAudioSeconds * passes / detector_s;
  state.counters["run_rtf"] = kAudioSeconds * passes / run_s;
  state.counters["bound_rtf"] = kAudioSeconds * passes / bound_s;
  state.counters["overhead_pct"] = overhead;
  state.counters["vs_run_pct"] = (1.0 / run_ratio.median - 1.0) * 100.0;
  state.counters["utterances"] = static_cast<double>(utterances) / passes;
  state.counters["same_probabilities"] = same ? 1 : 0;
  tavro::bench::report(state, "the bare ONNX Runtime loop with bound outputs", bound_ratio,
                       tavro::bench::at_most("overhead_pct", overhead, 1.0));
}

// Every iteration makes the session anew; the median is taken over six, which holds a run's figure to about a tenth
// of a point.
BENCHMARK(BM_VoiceDetectorPush)->Iterations(6)->Unit(benchmark::kSecond);

}  // namespace
