// The polyphase windowed-sinc resampler that brings every sound the program hears to 16 kHz.
//
// A Resampler converts a stream of mono 32-bit float samples from one rate to another. Both rates are
// reduced by their greatest common divisor to p (input) and q (output): every p input samples yield exactly
// q output samples. Each of the q phases is a filter of L = 2h + p taps, a sinc with its cutoff at 0.99 of the
// lower rate's Nyquist frequency under a Hann window spanning six zero crossings on each side; phase k of
// block b is centred on input position b·p + k·p/q, so the filter adds no delay. The history starts with h
// zeros, so outputs come as soon as a window is full; flushing reads zeros past the end and brings the total
// output to exactly ceil(inputs × q / p).
//
//   auto resampler = tavro::audio::resampler_new(48000, 16000);
//   if (!resampler) return;                               // a rate of 0, or a reduced rate above 2,000
//   std::vector<float> out;
//   tavro::audio::resampler_push(*resampler, decoded, out);  // as the samples come
//   tavro::audio::resampler_flush(*resampler, out);          // at the end: the outputs still owed
//
// A Resampler is used by one thread at a time; it is movable and copyable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tavro::audio {

class Resampler {
 public:
  // step: p, input samples per block. phase_count: q, outputs per block. half_width: h. taps: L.
  std::uint32_t step() const { return p_; }
  std::uint32_t phase_count() const { return static_cast<std::uint32_t>(phases_.size()); }
  std::uint32_t half_width() const { return h_; }
  std::uint32_t taps() const { return length_; }
  // phase: the L taps of phase k (k < phase_count()).
  std::span<const float> phase(std::uint32_t k) const { return phases_[k]; }
  // total_in / out_count: samples pushed and produced since creation or the last flush.
  std::uint64_t total_in() const { return total_in_; }
  std::uint64_t out_count() const { return out_count_; }

 private:
  friend std::optional<Resampler> resampler_new(std::uint32_t from_rate, std::uint32_t to_rate);
  friend void resampler_push(Resampler& r, std::span<const float> samples, std::vector<float>& out);
  friend void resampler_flush(Resampler& r, std::vector<float>& out);

  // run: the filter over the history, appending outputs until out_count_ reaches `limit`.
  void run(std::vector<float>& out, std::uint64_t limit);

  std::vector<std::vector<float>> phases_;
  // The taps of each phase that are not zero lie in [first_, last_): the rest add nothing to a sum.
  std::vector<std::uint32_t> first_;
  std::vector<std::uint32_t> last_;
  std::vector<float> history_;
  std::uint32_t p_ = 1;
  std::uint32_t h_ = 0;
  std::uint32_t length_ = 1;
  std::uint64_t total_in_ = 0;
  std::uint64_t out_count_ = 0;
};

// resampler_new: a resampler from `from_rate` to `to_rate` Hz. Equal rates give the identity (each sample
// comes out unchanged). Returns nullopt when a rate is 0, or when a reduced rate (the rate divided by the
// greatest common divisor of both) exceeds 2,000, which bounds the phase table.
std::optional<Resampler> resampler_new(std::uint32_t from_rate, std::uint32_t to_rate);

// resampler_push: appends to `out` every output sample the new input makes computable; the unconsumed tail
// stays in the resampler for the next call.
void resampler_push(Resampler& r, std::span<const float> samples, std::vector<float>& out);

// resampler_flush: appends the outputs still owed for the input pushed so far (reading zeros past its end),
// so that the output since the last reset totals ceil(total_in × q / p), then resets the resampler to start a
// new stream.
void resampler_flush(Resampler& r, std::vector<float>& out);

}  // namespace tavro::audio
