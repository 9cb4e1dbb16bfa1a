/*
 * Cuts the incoming sound into overlapping frames, lets the model give masks for their spectra and
 * rebuilds sound from the masked spectra. push_samples drives it: it queues samples, calls
 * compute_frame whenever the longest span is complete, and calls model_run once enough frames
 * wait; that synthesises frames, and emit_final releases the finished samples. Positions are
 * absolute and count the zero lead-in, with input_start and out_start marking where the buffers
 * begin. Flushing pushes zeros through the same path and then resets the stream.
 */
#include "separate/stream.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "runtime/tensor.h"
#include "separate/internal/gain.h"

namespace tavro::separate {
namespace {

// Windows start at zero, so the summed squares can come near 0; up to this value the quotient is
// left out.
constexpr float kDenominatorFloor = 1e-6f;

// The end (exclusive, absolute) of the longest span of frame 0; frame f's spans all end by f·93 + this.
constexpr std::uint64_t kFrameEnd = [] {
  std::uint64_t end = 0;
  for (const auto& info : kResolutions) end = std::max<std::uint64_t>(end, kLeadIn - info.n / 2 + info.n);
  return end;
}();

// Divides by n rather than n − 1, so the window is one full period: for n = 372 it is 0 at i = 0
// and peaks at i = 186.
std::vector<float> periodic_hann(std::size_t n) {
  std::vector<float> window(n);
  for (std::size_t i = 0; i < n; ++i) {
    window[i] = static_cast<float>(
        0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n)));
  }
  return window;
}

// Centres the span on frame · kHop + kLeadIn. The arithmetic is unsigned, so kLeadIn must be at
// least n / 2 for frame 0; n = 743 starts 371 samples before the centre.
std::uint64_t span_start(std::uint64_t frame, std::size_t n) { return frame * kHop + kLeadIn - n / 2; }

// A mask value the model should not have given (not finite, zero or below) silences its bin.
float usable_mask(float m) { return std::isfinite(m) && m > 0.0f ? m : 0.0f; }

// Needs the input up to the end of the frame's longest span, which push_samples checks first.
// Appends the finished frame, so that s.frames holds consecutive frames ending at frames_done − 1.
void compute_frame(SeparationStream& s) {
  const std::uint64_t f = s.frames_done;
  Frame frame = std::move(s.spare);
  for (std::size_t r = 0; r < kResolutionCount; ++r) {
    Resolution& res = s.resolutions[r];
    const std::size_t n = res.info.n;
    const float* samples = s.input.data() + (span_start(f, n) - s.input_start);
    s.synthesis.resize(n);
    for (std::size_t i = 0; i < n; ++i) s.synthesis[i] = samples[i] * res.window[i];
    frame.spectra[r].resize(res.bins());
    res.fft.forward(s.synthesis, frame.spectra[r]);
    // The plain magnitude: std::abs goes through hypotf, whose overflow care spectra of audio do not need.
    const float scale = 1.0f / std::sqrt(static_cast<float>(n));
    frame.magnitudes[r].resize(res.bins());
    for (std::size_t k = 0; k < res.bins(); ++k) {
      const std::complex<float> x = frame.spectra[r][k];
      frame.magnitudes[r][k] = std::sqrt(x.real() * x.real() + x.imag() * x.imag()) * scale;
    }
  }
  // The energy covers 93 samples, from 46 before the centre to 46 after, so neighbouring frames
  // neither overlap nor leave a gap.
  const float* around = s.input.data() + (f * kHop + kLeadIn - kHop / 2 - s.input_start);
  double squares = 0.0;
  for (std::size_t i = 0; i < kHop; ++i) squares += static_cast<double>(around[i]) * around[i];
  frame.energy = static_cast<float>(squares / static_cast<double>(kHop));

  // At a full window the oldest frame leaves first, and its buffers are reused for the next one.
  if (s.frames.size() == s.layout.window) {
    s.spare = std::move(s.frames.front());
    s.frames.pop_front();
  }
  s.frames.push_back(std::move(frame));
  ++s.frames_done;
}

// Adds frame `u`'s masked spectra, turned back into sound, to the accumulators.
void synthesise_frame(SeparationStream& s, const Frame& frame, std::uint64_t u,
                      const std::array<std::span<const float>, kResolutionCount>& masks, std::size_t row) {
  for (std::size_t r = 0; r < kResolutionCount; ++r) {
    Resolution& res = s.resolutions[r];
    const std::size_t n = res.info.n;
    const std::size_t bins = res.bins();
    const float* mask = masks[r].data() + row * res.info.row;
    s.masked.resize(bins);
    for (std::size_t k = 0; k < bins; ++k) {
      const float m = usable_mask(mask[k]);
      // The zero case skips the product, because 0 times a spectrum value that overflowed to
      // infinity would be NaN.
      s.masked[k] = m == 0.0f ? std::complex<float>() : frame.spectra[r][k] * m;
    }
    s.synthesis.resize(n);
    res.fft.inverse(s.masked, s.synthesis);
    const std::size_t at = span_start(u, n) - s.out_start;
    if (res.numerator.size() < at + n) {
      res.numerator.resize(at + n, 0.0f);
      res.denominator.resize(at + n, 0.0f);
    }
    const float scale = 1.0f / static_cast<float>(n);
    for (std::size_t i = 0; i < n; ++i) {
      const float w = res.window[i];
      // The window was applied before the transform and is applied again here, so each sample
      // carries w²; dividing by the summed w² in emit_final evens that out.
      res.numerator[at + i] += s.synthesis[i] * scale * w;
      res.denominator[at + i] += w * w;
    }
  }
}

// Hands out the samples no later frame can change, and slides the accumulators past them.
void emit_final(SeparationStream& s, std::vector<float>& out) {
  // Frame frames_out comes next and starts at frames_out · kHop or later, so what lies before is
  // final. When frames_out goes from 4 to 8, positions 372 to 743 become final.
  const std::size_t final_count = static_cast<std::size_t>(s.frames_out * kHop - s.out_start);
  // The lead-in is not output: skip it once, at the beginning.
  const std::size_t skip = s.out_start <= kLeadIn
                               ? static_cast<std::size_t>(std::min<std::uint64_t>(kLeadIn - s.out_start, final_count))
                               : 0;
  out.reserve(out.size() + (final_count - skip));
  for (std::size_t i = skip; i < final_count; ++i) {
    float sample = 0.0f;
    // The resolutions add up: masks of one third at each of the three give the input back.
    for (const Resolution& res : s.resolutions) {
      if (i < res.denominator.size() && res.denominator[i] > kDenominatorFloor) {
        sample += res.numerator[i] / res.denominator[i];
      }
    }
    out.push_back(sample);
  }
  for (Resolution& res : s.resolutions) {
    const std::size_t drop = std::min(final_count, res.numerator.size());
    res.numerator.erase(res.numerator.begin(), res.numerator.begin() + static_cast<std::ptrdiff_t>(drop));
    res.denominator.erase(res.denominator.begin(), res.denominator.begin() + static_cast<std::ptrdiff_t>(drop));
  }
  s.out_start += final_count;
  s.samples_out += final_count - skip;
}

// Shows the model all the frames held, but uses the masks only from frames_out up to frames_done −
// ahead; the other frames are context. With step 4, ahead 2 and window 10, the run at 14 frames
// sees frames 4 to 13 and synthesises 8 to 11 from rows 4 to 7.
[[nodiscard]] SeparateResult<void> model_run(SeparationStream& s, std::vector<float>& out) {
  const std::size_t frames = s.frames.size();
  double energy = 0.0;
  for (const Frame& frame : s.frames) energy += frame.energy;
  // One gain serves all frames and resolutions of the run. It scales only the magnitudes shown to
  // the model, so the spectra that are masked keep their level.
  const float gain = internal::loudness_gain(energy / static_cast<double>(std::max<std::size_t>(frames, 1)));

  std::array<runtime::Tensor, kResolutionCount> tensors;
  std::array<std::array<std::int64_t, 2>, kResolutionCount> shapes;
  std::array<runtime::Input, kResolutionCount> inputs;
  std::array<const char*, kResolutionCount> output_names;
  for (std::size_t r = 0; r < kResolutionCount; ++r) {
    const Resolution& res = s.resolutions[r];
    const std::size_t row = res.info.row;
    const std::size_t bins = res.bins();
    std::vector<float>& values = s.model_input[r];
    values.resize(frames * row);
    for (std::size_t t = 0; t < frames; ++t) {
      const float* magnitude = s.frames[t].magnitudes[r].data();
      float* dest = values.data() + t * row;
      for (std::size_t k = 0; k < bins; ++k) dest[k] = magnitude[k] * gain;
      std::fill(dest + bins, dest + row, 0.0f);
    }
    shapes[r] = {static_cast<std::int64_t>(frames), static_cast<std::int64_t>(row)};
    auto tensor = runtime::Tensor::view(std::span<float>(values), std::span<const std::int64_t>(shapes[r]));
    if (!tensor) return std::unexpected(SeparateError::model(tensor.error()));
    tensors[r] = std::move(*tensor);
    inputs[r] = {res.info.input, &tensors[r]};
    output_names[r] = res.info.output;
  }
  auto outputs = s.session.run(inputs, output_names);
  if (!outputs) return std::unexpected(SeparateError::model(outputs.error()));

  // These are spans, so outputs has to live until the last frame is synthesised.
  std::array<std::span<const float>, kResolutionCount> masks;
  for (std::size_t r = 0; r < kResolutionCount; ++r) {
    auto values = (*outputs)[r].data<float>();
    if (!values) return std::unexpected(SeparateError::model(values.error()));
    masks[r] = *values;
  }
  // All sizes are checked before synthesis begins, because synthesise_frame indexes the masks
  // without a check of its own.
  for (std::size_t r = 0; r < kResolutionCount; ++r) {
    const std::size_t expected = frames * s.resolutions[r].info.row;
    if (masks[r].size() != expected) {
      return std::unexpected(SeparateError::message(std::to_string(masks[r].size()) + " mask values for " +
                                                    std::to_string(expected) + " bins at resolution " +
                                                    std::to_string(r)));
    }
  }

  const std::uint64_t oldest = s.frames_done - frames;
  const std::uint64_t last = s.frames_done - s.layout.ahead;
  for (std::uint64_t u = s.frames_out; u < last; ++u) {
    const std::size_t t = static_cast<std::size_t>(u - oldest);
    synthesise_frame(s, s.frames[t], u, masks, t);
  }
  // Set before emit_final, which works out the final samples from it.
  s.frames_out = last;
  emit_final(s, out);
  return {};
}

[[nodiscard]] SeparateResult<void> push_samples(SeparationStream& s, std::span<const float> block,
                                                std::vector<float>& out) {
  s.input.reserve(s.input.size() + block.size());
  // One NaN would spread to all bins of each frame that covers it.
  for (float sample : block) s.input.push_back(std::isfinite(sample) ? sample : 0.0f);
  for (;;) {
    const std::uint64_t f = s.frames_done;
    if (s.input_start + s.input.size() < f * kHop + kFrameEnd) {
      // No future frame reads before f·93.
      const std::uint64_t keep_from = f * kHop;
      // Trimming waits until no further frame is complete, so a push erases from the front at most
      // once.
      if (keep_from > s.input_start) {
        const auto drop = static_cast<std::size_t>(std::min<std::uint64_t>(keep_from - s.input_start, s.input.size()));
        s.input.erase(s.input.begin(), s.input.begin() + static_cast<std::ptrdiff_t>(drop));
        s.input_start += drop;
      }
      return {};
    }
    compute_frame(s);
    // After a run only `ahead` frames are left waiting, so the next run comes `step` frames later.
    if (s.frames_done - s.frames_out >= s.layout.step + s.layout.ahead) {
      TAVRO_TRY(model_run(s, out));
    }
  }
}

}  // namespace

SeparateResult<SeparationStream> separation_stream_new(runtime::Session session, Layout layout) {
  // When a run starts, step + ahead frames are waiting, so a smaller window would already have
  // dropped the oldest of them.
  if (layout.step == 0 || layout.window < layout.step + layout.ahead) {
    return std::unexpected(SeparateError::message(
        "invalid layout: step must be above 0 and window at least step + ahead", ErrorKind::InvalidInput));
  }
  std::array<Resolution, kResolutionCount> resolutions;
  for (std::size_t r = 0; r < kResolutionCount; ++r) {
    auto fft = internal::RealFft::create(kResolutions[r].n);
    if (!fft) return std::unexpected(SeparateError::message(fft.error().message, fft.error().kind));
    resolutions[r].info = kResolutions[r];
    resolutions[r].window = periodic_hann(kResolutions[r].n);
    resolutions[r].fft = std::move(*fft);
  }
  SeparationStream stream{.session = std::move(session), .layout = layout, .resolutions = std::move(resolutions)};
  separation_stream_reset(stream);
  return stream;
}

void separation_stream_reset(SeparationStream& stream) {
  // With kLeadIn zeros in front, frame 0 is centred on the first real sample.
  stream.input.assign(kLeadIn, 0.0f);
  stream.input_start = 0;
  while (!stream.frames.empty()) {
    stream.spare = std::move(stream.frames.back());
    stream.frames.pop_back();
  }
  for (Resolution& res : stream.resolutions) {
    res.numerator.clear();
    res.denominator.clear();
  }
  stream.frames_done = 0;
  stream.frames_out = 0;
  stream.out_start = 0;
  stream.samples_in = 0;
  stream.samples_out = 0;
}

SeparateResult<void> separation_step(SeparationStream& stream, std::span<const float> block, std::vector<float>& out) {
  // Counted here and not in push_samples, so the zeros a flush pushes are not owed as output.
  stream.samples_in += block.size();
  return push_samples(stream, block, out);
}

std::uint64_t flush_block_limit(std::uint64_t owed, const Layout& layout) {
  constexpr std::uint64_t kReach = (kFrameEnd + kHop - 1) / kHop;
  // Each block of kHop zeros can complete one frame. An owed 200 gives (200 + 92) / 93 = 3 blocks,
  // to which the frame's reach and the frames a run waits for are added.
  return (owed + kHop - 1) / kHop + kReach + layout.step + layout.ahead;
}

// On success appends at most the samples still owed to `out`; on failure `out` stays as it was.
// Either way the stream ends up reset.
SeparateResult<std::size_t> separation_flush(SeparationStream& stream, std::vector<float>& out, FlushPush push) {
  if (push == nullptr) push = push_samples;
  const std::uint64_t owed = stream.samples_in > stream.samples_out ? stream.samples_in - stream.samples_out : 0;
  // A broken separator may answer every run and still release nothing: the flush would never end.
  const std::uint64_t limit = flush_block_limit(owed, stream.layout);
  static const std::vector<float> kZeros(kHop, 0.0f);
  // Gathers the output first, since the last run may release more than is owed: with step 4 a run
  // finishes 372 samples, of which an owed 200 are kept.
  std::vector<float> tail;
  for (std::uint64_t blocks = 0; stream.samples_out < stream.samples_in; ++blocks) {
    if (blocks == limit) {
      separation_stream_reset(stream);
      return std::unexpected(SeparateError::message(kFlushStalled));
    }
    if (auto step = push(stream, kZeros, tail); !step) {
      separation_stream_reset(stream);
      return std::unexpected(step.error());
    }
  }
  const auto kept = static_cast<std::size_t>(std::min<std::uint64_t>(owed, tail.size()));
  out.insert(out.end(), tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(kept));
  separation_stream_reset(stream);
  return kept;
}

}  // namespace tavro::separate
