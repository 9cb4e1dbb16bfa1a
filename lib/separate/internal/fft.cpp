#include "separate/internal/fft.h"

#include <fftw3.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <utility>

namespace tavro::separate::internal {
namespace {

// FFTW's planner (and plan destruction) keeps global state: every stream of every thread plans through here.
std::mutex& planner_mutex() {
  static std::mutex mutex;
  return mutex;
}

fftwf_plan as_plan(void* plan) { return static_cast<fftwf_plan>(plan); }

}  // namespace

Result<RealFft> RealFft::create(std::size_t n) {
  if (n < 2) return fail(ErrorKind::InvalidInput, "the FFT length must be at least 2");
  RealFft fft;
  fft.n_ = n;
  const int length = static_cast<int>(n);
  std::lock_guard lock(planner_mutex());
  fft.real_ = fftwf_alloc_real(n);
  fft.spectrum_ = reinterpret_cast<std::complex<float>*>(fftwf_alloc_complex(n / 2 + 1));
  if (fft.real_ != nullptr && fft.spectrum_ != nullptr) {
    auto* spectrum = reinterpret_cast<fftwf_complex*>(fft.spectrum_);
    // FFTW_ESTIMATE: measuring would take 1.5 s for the prime 743 in every process for about a fifth less
    // transform time, a few percent of the separation's cost; estimated plans are also the same on every run.
    fft.forward_plan_ = fftwf_plan_dft_r2c_1d(length, fft.real_, spectrum, FFTW_ESTIMATE);
    fft.inverse_plan_ = fftwf_plan_dft_c2r_1d(length, spectrum, fft.real_, FFTW_ESTIMATE);
  }
  if (fft.forward_plan_ == nullptr || fft.inverse_plan_ == nullptr) {
    return fail(ErrorKind::Internal, "the FFT of length " + std::to_string(n) + " could not be planned");
  }
  return fft;
}

RealFft::RealFft(RealFft&& other) noexcept
    : n_(other.n_),
      real_(std::exchange(other.real_, nullptr)),
      spectrum_(std::exchange(other.spectrum_, nullptr)),
      forward_plan_(std::exchange(other.forward_plan_, nullptr)),
      inverse_plan_(std::exchange(other.inverse_plan_, nullptr)) {}

RealFft& RealFft::operator=(RealFft&& other) noexcept {
  if (this != &other) {
    release();
    n_ = other.n_;
    real_ = std::exchange(other.real_, nullptr);
    spectrum_ = std::exchange(other.spectrum_, nullptr);
    forward_plan_ = std::exchange(other.forward_plan_, nullptr);
    inverse_plan_ = std::exchange(other.inverse_plan_, nullptr);
  }
  return *this;
}

RealFft::~RealFft() { release(); }

void RealFft::release() {
  if (real_ == nullptr && spectrum_ == nullptr && forward_plan_ == nullptr && inverse_plan_ == nullptr) return;
  std::lock_guard lock(planner_mutex());
  if (forward_plan_ != nullptr) fftwf_destroy_plan(as_plan(forward_plan_));
  if (inverse_plan_ != nullptr) fftwf_destroy_plan(as_plan(inverse_plan_));
  fftwf_free(real_);
  fftwf_free(spectrum_);
  real_ = nullptr;
  spectrum_ = nullptr;
  forward_plan_ = nullptr;
  inverse_plan_ = nullptr;
}

void RealFft::forward(std::span<const float> in, std::span<std::complex<float>> out) {
  std::copy_n(in.begin(), n_, real_);
  fftwf_execute(as_plan(forward_plan_));
  std::copy_n(spectrum_, bins(), out.begin());
}

void RealFft::inverse(std::span<const std::complex<float>> in, std::span<float> out) {
  std::copy_n(in.begin(), bins(), spectrum_);
  // A real signal's spectrum has no imaginary part at 0 Hz nor, for an even length, at the Nyquist bin.
  spectrum_[0].imag(0.0f);
  if (n_ % 2 == 0) spectrum_[n_ / 2].imag(0.0f);
  fftwf_execute(as_plan(inverse_plan_));
  std::copy_n(real_, n_, out.begin());
}

}  // namespace tavro::separate::internal
