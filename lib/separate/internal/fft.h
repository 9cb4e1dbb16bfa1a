// A real FFT of one fixed length through FFTW3 (single precision), planned once: the forward transform takes n
// real samples to n/2 + 1 complex bins, the inverse takes them back to n samples multiplied by n (both
// unnormalised). Any length works (the separation's 372, 743 and 2972 are not powers of two).
//
//   auto fft = RealFft::create(743);
//   if (!fft) return std::unexpected(fft.error());
//   fft->forward(samples, bins);   // samples: 743 values, bins: 372
//   fft->inverse(bins, samples);   // samples = 743 × the original
//
// Planning goes through one process-wide lock (FFTW's planner is not thread-safe); a transform belongs to one
// thread at a time, and transforms of different objects run in parallel.
#pragma once

#include <complex>
#include <cstddef>
#include <span>

#include "base/error.h"

namespace tavro::separate::internal {

class RealFft {
 public:
  // create: plans both directions for length `n` on buffers of its own (so every run sees the same alignment and
  // gives the same bits). Fails with InvalidInput "the FFT length must be at least 2" and with Internal "the FFT
  // of length {n} could not be planned" when FFTW gives no plan.
  [[nodiscard]] static Result<RealFft> create(std::size_t n);

  RealFft() = default;  // no length and no plans: only to be assigned a created one
  RealFft(RealFft&& other) noexcept;
  RealFft& operator=(RealFft&& other) noexcept;
  RealFft(const RealFft&) = delete;
  RealFft& operator=(const RealFft&) = delete;
  ~RealFft();

  std::size_t size() const { return n_; }
  std::size_t bins() const { return n_ / 2 + 1; }

  // forward: `in` (size() values) to `out` (bins() values). Spans of other sizes are a programming error.
  void forward(std::span<const float> in, std::span<std::complex<float>> out);

  // inverse: `in` (bins() values; the imaginary parts of bin 0 and, for even n, of bin n/2 are ignored) to
  // `out` (size() values), unnormalised.
  void inverse(std::span<const std::complex<float>> in, std::span<float> out);

 private:
  void release();

  std::size_t n_ = 0;
  float* real_ = nullptr;
  std::complex<float>* spectrum_ = nullptr;
  void* forward_plan_ = nullptr;
  void* inverse_plan_ = nullptr;
};

}  // namespace tavro::separate::internal
