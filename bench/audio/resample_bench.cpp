// 48 kHz stereo float to 16 kHz mono: our path against libsoxr "high quality" (single-threaded), on the same
// buffers in the same run. Counters are input frames per second on one core; "ratio" is ours / soxr, so
// above 1 means ours is faster.
#include <soxr.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include <benchmark/benchmark.h>

#include "audio/frames.h"
#include "audio/resample.h"

namespace {

constexpr std::size_t kFrames = 480;   // 10 ms per device buffer
constexpr std::size_t kBuffers = 500;  // 5 s of sound per pass

std::vector<std::vector<float>> stereo_buffers() {
  std::vector<std::vector<float>> buffers(kBuffers, std::vector<float>(2 * kFrames));
  std::uint64_t n = 0;
  for (auto& buffer : buffers) {
    for (std::size_t f = 0; f < kFrames; ++f, ++n) {
      const double t = static_cast<double>(n) / 48000.0;
      buffer[2 * f] = static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * 440 * t));
      buffer[2 * f + 1] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 1250 * t));
    }
  }
  return buffers;
}

soxr_t make_soxr() {
  soxr_error_t error = nullptr;
  soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  return soxr_create(48000, 16000, 1, &error, &io, &quality, &runtime);
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void report(benchmark::State& state, double ours_s, double soxr_s, double frames) {
  state.counters["ours_frames_per_s"] = frames / ours_s;
  state.counters["soxr_frames_per_s"] = frames / soxr_s;
  state.counters["ratio"] = soxr_s / ours_s;
}

// The whole device path: format conversion, channel average, resampling and 512-sample blocks, against the
// same channel average followed by soxr.
void StereoDeviceBuffersToBlocks(benchmark::State& state) {
  const auto buffers = stereo_buffers();
  auto [tx, rx] = tavro::base::bounded_channel<tavro::audio::Block>(1024);
  auto dropped = std::make_shared<std::atomic<std::uint64_t>>(0);
  auto blocks = tavro::audio::MonoBlocks::create(tavro::audio::SampleFormat::F32, 2, 48000, tx, dropped).value();
  soxr_t soxr = make_soxr();
  std::vector<float> mono(kFrames), out(kFrames);
  double ours_s = 0, soxr_s = 0, frames = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (const auto& buffer : buffers) {
      tavro::audio::push_frames(blocks, std::as_bytes(std::span<const float>(buffer)));
      while (auto block = rx.try_recv()) benchmark::DoNotOptimize(block->data());
    }
    ours_s += seconds_since(start);

    start = std::chrono::steady_clock::now();
    for (const auto& buffer : buffers) {
      for (std::size_t f = 0; f < kFrames; ++f) mono[f] = (buffer[2 * f] + buffer[2 * f + 1]) * 0.5f;
      std::size_t used = 0, made = 0;
      soxr_process(soxr, mono.data(), kFrames, &used, out.data(), out.size(), &made);
      benchmark::DoNotOptimize(out.data());
    }
    soxr_s += seconds_since(start);
    frames += static_cast<double>(kBuffers * kFrames);
  }
  soxr_delete(soxr);
  report(state, ours_s, soxr_s, frames);
}
BENCHMARK(StereoDeviceBuffersToBlocks)->Unit(benchmark::kMillisecond);

// The resampler alone on mono samples, against soxr alone.
void MonoResampler(benchmark::State& state) {
  const auto buffers = stereo_buffers();
  std::vector<std::vector<float>> monos;
  for (const auto& buffer : buffers) {
    std::vector<float> mono(kFrames);
    for (std::size_t f = 0; f < kFrames; ++f) mono[f] = (buffer[2 * f] + buffer[2 * f + 1]) * 0.5f;
    monos.push_back(std::move(mono));
  }
  auto resampler = tavro::audio::resampler_new(48000, 16000).value();
  soxr_t soxr = make_soxr();
  std::vector<float> ours_out, out(kFrames);
  ours_out.reserve(2 * kFrames);
  double ours_s = 0, soxr_s = 0, frames = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (const auto& mono : monos) {
      ours_out.clear();
      tavro::audio::resampler_push(resampler, mono, ours_out);
      benchmark::DoNotOptimize(ours_out.data());
    }
    ours_s += seconds_since(start);

    start = std::chrono::steady_clock::now();
    for (const auto& mono : monos) {
      std::size_t used = 0, made = 0;
      soxr_process(soxr, mono.data(), kFrames, &used, out.data(), out.size(), &made);
      benchmark::DoNotOptimize(out.data());
    }
    soxr_s += seconds_since(start);
    frames += static_cast<double>(kBuffers * kFrames);
  }
  soxr_delete(soxr);
  report(state, ours_s, soxr_s, frames);
}
BENCHMARK(MonoResampler)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
