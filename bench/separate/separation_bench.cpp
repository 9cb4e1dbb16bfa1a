// Voice separation over 60 s of audio, single thread, with the tiny mask model ("third": fixed masks), in
// 512-sample blocks as the capture delivers them. The reference is a bare loop that runs the same session with
// inputs of the same shapes as many times as the stream does, and nothing else; the difference is the stream's
// own work (three FFTs per frame, the model's input, masking, inverse FFTs, overlap-add).
//
// Counters, from the thread's CPU time (one intra-op thread runs on the caller): realtime_x = seconds of audio per
// second of processing; own_pct = the share of the stream's time spent outside the model run; own_us_per_frame =
// that time per 93-sample frame; model_runs per pass.
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

#include <benchmark/benchmark.h>

#include "runtime/session_builder.h"
#include "runtime/tensor.h"
#include "separate/model.h"
#include "separate/stream.h"

namespace {

namespace sep = tavro::separate;
namespace runtime = tavro::runtime;

constexpr double kAudioSeconds = 60.0;
constexpr std::size_t kBlock = 512;

double thread_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

[[noreturn]] void die(const std::string& text) {
  std::fprintf(stderr, "separate bench: %s\n", text.c_str());
  std::exit(1);
}

const std::vector<float>& audio() {
  static const std::vector<float> samples = [] {
    std::vector<float> out(static_cast<std::size_t>(kAudioSeconds * 16000.0));
    for (std::size_t i = 0; i < out.size(); ++i) {
      const double t = static_cast<double>(i) / 16000.0;
      const double f = 160.0 + 60.0 * std::sin(2.0 * std::numbers::pi * 0.3 * t);
      out[i] = static_cast<float>(0.3 * std::sin(2.0 * std::numbers::pi * f * t) +
                                  0.1 * std::sin(2.0 * std::numbers::pi * 2.7 * f * t));
    }
    return out;
  }();
  return samples;
}

runtime::Session single_thread_session() {
  auto builder = runtime::cpu_session_builder();  // one intra-op thread: the caller's
  if (!builder) die(builder.error().message);
  auto session = builder->build_from_file(std::filesystem::path(TAVRO_SEPARATION_FIXTURES) / "third" / sep::kModelFile);
  if (!session) die(session.error().message);
  return std::move(*session);
}

struct Pass {
  double seconds = 0;
  std::vector<std::size_t> run_frames;  // the frames shown to the model at each run
};

Pass separate_pass(sep::SeparationStream& stream) {
  const std::vector<float>& samples = audio();
  std::vector<float> out;
  out.reserve(samples.size());
  Pass pass;
  const double start = thread_seconds();
  for (std::size_t at = 0; at < samples.size(); at += kBlock) {
    const std::uint64_t before = stream.frames_out;
    auto step =
        sep::separation_step(stream, std::span(samples).subspan(at, std::min(kBlock, samples.size() - at)), out);
    if (!step) die(step.error().display());
    if (stream.frames_out != before) pass.run_frames.push_back(stream.frames.size());
  }
  pass.seconds = thread_seconds() - start;
  benchmark::DoNotOptimize(out.data());
  sep::separation_stream_reset(stream);
  return pass;
}

// The same model runs with inputs of the same shapes, nothing else.
double bare_pass(runtime::Session& session, const std::vector<std::size_t>& run_frames) {
  std::array<std::vector<float>, sep::kResolutionCount> values;
  const double start = thread_seconds();
  for (std::size_t frames : run_frames) {
    std::array<runtime::Tensor, sep::kResolutionCount> tensors;
    std::array<std::array<std::int64_t, 2>, sep::kResolutionCount> shapes;
    std::array<runtime::Input, sep::kResolutionCount> inputs;
    std::array<const char*, sep::kResolutionCount> names;
    for (std::size_t r = 0; r < sep::kResolutionCount; ++r) {
      values[r].assign(frames * sep::kResolutions[r].row, 0.01f);
      shapes[r] = {static_cast<std::int64_t>(frames), static_cast<std::int64_t>(sep::kResolutions[r].row)};
      auto tensor = runtime::Tensor::view(std::span<float>(values[r]), std::span<const std::int64_t>(shapes[r]));
      if (!tensor) die(tensor.error().message);
      tensors[r] = std::move(*tensor);
      inputs[r] = {sep::kResolutions[r].input, &tensors[r]};
      names[r] = sep::kResolutions[r].output;
    }
    auto outputs = session.run(inputs, names);
    if (!outputs) die(outputs.error().message);
    benchmark::DoNotOptimize((*outputs)[0].handle());
  }
  return thread_seconds() - start;
}

void BM_SeparationStream(benchmark::State& state) {
  auto stream = sep::separation_stream_new(single_thread_session(), sep::kLayout);
  if (!stream) die(stream.error().display());
  runtime::Session bare = single_thread_session();
  double separating = 0;
  double model = 0;
  std::size_t runs = 0;
  std::size_t pass_index = 0;
  for (auto _ : state) {
    // Turns at going first, so that a machine whose load changes slows both alike.
    Pass pass;
    double bare_seconds = 0;
    if (pass_index++ % 2 == 0) {
      pass = separate_pass(*stream);
      bare_seconds = bare_pass(bare, pass.run_frames);
    } else {
      std::vector<std::size_t> frames = separate_pass(*stream).run_frames;  // learn the shapes first
      bare_seconds = bare_pass(bare, frames);
      pass = separate_pass(*stream);
    }
    separating += pass.seconds;
    model += bare_seconds;
    runs = pass.run_frames.size();
  }
  const double passes = static_cast<double>(state.iterations());
  const double frames = (kAudioSeconds * 16000.0 + sep::kLeadIn - 2972.0) / sep::kHop + 1.0;
  state.counters["realtime_x"] = kAudioSeconds * passes / separating;
  state.counters["own_pct"] = (separating - model) / separating * 100.0;
  state.counters["own_us_per_frame"] = (separating - model) / passes / frames * 1e6;
  state.counters["model_runs"] = static_cast<double>(runs);
}

BENCHMARK(BM_SeparationStream)->Iterations(4)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
