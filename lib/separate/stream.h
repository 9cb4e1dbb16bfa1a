// The separation stream: samples in, separated samples out, about 0.7 to 1.2 s behind.
//
// Every 93 samples (a frame) the stream takes three short-time Fourier transforms of 372, 743 and 2972 points
// around the same centre. Once `step` + `ahead` frames are computed but not yet emitted, the mask model sees the
// last frames (at most `window`) and answers one mask per bin and resolution; the masked spectra of the frames
// that are old enough are turned back into sound, overlap-added per resolution and the three resolutions summed.
// Output sample k is computed from input sample k: the output is time-aligned with the input, only late.
//
//   auto stream = tavro::separate::separation_stream_new(std::move(*session), tavro::separate::kLayout);
//   if (!stream) return std::unexpected(stream.error());
//   std::vector<float> out;
//   for (auto block : blocks) {
//     if (auto step = separation_step(*stream, block, out); !step) {
//       log_line("separate", step.error().display());
//       separation_stream_reset(*stream);      // what the stream held is lost
//     }
//   }
//   auto tail = separation_flush(*stream, out);   // out.size() now equals the samples pushed
//
// Timing with kLayout: the first output comes once 17,389 samples have been pushed (6,512 samples from the first
// model run); from then on every 7,998 samples pushed release 7,998 samples in one run.
//
// A stream belongs to one thread at a time and has no locks; the session's two intra-op threads are ONNX
// Runtime's own.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "runtime/session.h"
#include "separate/error.h"
#include "separate/internal/fft.h"

namespace tavro::separate {

// Layout: the stream's timing, counted in frames. Valid when step > 0 and window >= step + ahead.
struct Layout {
  std::size_t window = 344;  // the most frames kept and shown to the model at once
  std::size_t step = 86;     // a model run is due once step + ahead frames are computed but not yet emitted
  std::size_t ahead = 86;    // frames of look-ahead never emitted by the run that computed them

  friend bool operator==(const Layout&, const Layout&) = default;
};

inline constexpr Layout kLayout{};  // what the engine uses

inline constexpr std::size_t kHop = 93;         // samples per frame
inline constexpr std::uint64_t kLeadIn = 1486;  // zeros before the first input sample on the absolute axis
inline constexpr std::size_t kResolutionCount = 3;

// ResolutionInfo: one resolution's FFT length, the length of its model rows (at least n/2 + 1; the bins fill the
// start of a row and the rest stays 0) and its model tensors.
struct ResolutionInfo {
  std::size_t n;
  std::size_t row;
  const char* input;
  const char* output;
};

inline constexpr std::array<ResolutionInfo, kResolutionCount> kResolutions = {{
    {372, 513, "m0", "s0"},
    {743, 1025, "m1", "s1"},
    {2972, 4097, "m2", "s2"},
}};

// Resolution: a periodic Hann window w[i] = 0.5 − 0.5·cos(2π·i/n), the FFT planned once, and the synthesis
// accumulators (numerator Σ y·w / n and denominator Σ w²), indexed from SeparationStream::out_start.
struct Resolution {
  ResolutionInfo info;
  std::vector<float> window;
  internal::RealFft fft;
  std::vector<float> numerator;
  std::vector<float> denominator;

  std::size_t bins() const { return info.n / 2 + 1; }
};

// Frame: one computed frame: its three spectra (187, 372 and 1487 bins), their magnitudes divided by √n (what
// the model sees before the loudness gain, kept so that each model run only scales them) and the mean square of
// the 93 input samples around its centre.
struct Frame {
  std::array<std::vector<std::complex<float>>, kResolutionCount> spectra;
  std::array<std::vector<float>, kResolutionCount> magnitudes;
  float energy = 0.0f;
};

// SeparationStream: see the file comment. The counters and buffers are public for the engine's diagnostics and
// for tests; only the functions below change them.
struct SeparationStream {
  runtime::Session session;
  Layout layout;
  std::array<Resolution, kResolutionCount> resolutions;

  std::vector<float> input;       // samples from absolute index input_start on
  std::uint64_t input_start = 0;  // absolute index of input[0]
  std::deque<Frame> frames;       // at most layout.window, oldest first
  std::uint64_t frames_done = 0;  // frames computed
  std::uint64_t frames_out = 0;   // frames synthesised (emitted)
  std::uint64_t out_start = 0;    // absolute index of every accumulator's element 0
  std::uint64_t samples_in = 0;   // samples pushed since the start or the last reset
  std::uint64_t samples_out = 0;  // samples produced

  // Reused between model runs, so that a run allocates nothing once the stream is warm.
  std::array<std::vector<float>, kResolutionCount> model_input;
  std::vector<std::complex<float>> masked;
  std::vector<float> synthesis;
  Frame spare;
};

// separation_stream_new: a stream over the mask model `session` in its initial state (1,486 zeros of lead-in,
// no frames, counters 0). Fails with Message "invalid layout: step must be above 0 and window at least step +
// ahead" (InvalidInput) for such a layout, and with Message "the FFT of length {n} could not be planned".
[[nodiscard]] SeparateResult<SeparationStream> separation_stream_new(runtime::Session session, Layout layout);

// separation_step: pushes `block` (any length, also empty; samples that are not finite count as 0) and appends to
// `out` every output sample that became final, possibly none. Adds the block's length to samples_in. Fails with
// Model when ONNX Runtime fails (making an input, running, reading a mask as floats), and with Message "{count}
// mask values for {expected} bins at resolution {r}" when a mask has the wrong size (resolutions checked in
// order). After a failure the stream is in no useful state: reset it (the samples it held are lost); `out` keeps
// what earlier runs of the same call appended.
[[nodiscard]] SeparateResult<void> separation_step(SeparationStream& stream, std::span<const float> block,
                                                   std::vector<float>& out);

// FlushPush: how a flush pushes one block of zeros: like separation_step, but not counted in samples_in. The
// stream's own push unless a test stands in for a separator that stops releasing samples.
using FlushPush = SeparateResult<void> (*)(SeparationStream& stream, std::span<const float> block,
                                           std::vector<float>& out);

// kFlushStalled: the Message of a flush whose stream stopped releasing samples.
inline constexpr const char* kFlushStalled = "the stream stopped releasing samples during a flush";

// flush_block_limit: the most blocks of 93 zeros a flush pushes to release `owed` samples: the owed samples in
// blocks (rounded up), 32 more for the lead-in and the longest transform's reach, and `step` + `ahead` frames for
// the model run that waits for them. A working stream has caught up by then.
std::uint64_t flush_block_limit(std::uint64_t owed, const Layout& layout);

// separation_flush: pushes blocks of 93 zeros until samples_out reaches samples_in, at most flush_block_limit of
// them, appends to `out` the samples_in − samples_out samples that were still owed (never more, even when the last
// block released more; so that everything a stream ever gave equals what it was pushed, sample for sample), then
// resets the stream. Pushes nothing when nothing is owed. Returns how many samples it appended. Fails like
// separation_step, and with Message kFlushStalled when the limit is reached first; either way the stream is reset
// and `out` is left as it was. `push`: null for the stream's own.
[[nodiscard]] SeparateResult<std::size_t> separation_flush(SeparationStream& stream, std::vector<float>& out,
                                                           FlushPush push = nullptr);

// separation_stream_reset: back to the initial state, keeping the session, the layout and the resolutions.
void separation_stream_reset(SeparationStream& stream);

}  // namespace tavro::separate
