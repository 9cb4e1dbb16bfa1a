// Decoding the sound of a media file into 16 kHz mono, the samples a file's live session listens to. The one
// FFmpeg decoding file: libavcodec decodes the chosen track's packets, libswresample turns each frame into
// interleaved 32-bit floats (same layout and rate), and the program's resampler brings the down-mixed sound to
// 16 kHz. Gaps between packets (by their time stamps) are filled with silence so that the samples keep the
// file's own times.
//
//   DecodeOptions options{.cancel = run.cancel.get(), .clock = &app.clock(),
//                         .progress = [&](double seconds) { report(seconds); }};
//   auto samples = media_decode(path, options);   // 16 kHz mono, or "unsupported", "too-long", "cancelled", ...
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/error.h"

namespace tavro::app::viewing {

// kTooLong: the word of a file longer than the limit; kLongestSeconds: that limit.
inline constexpr std::string_view kTooLong = "too-long";
inline constexpr double kLongestSeconds = 7200;
// kDecodedRate: the rate of the decoded samples.
inline constexpr unsigned kDecodedRate = 16'000;
// kGapSeconds: a packet that starts more than this after the sound decoded so far gets silence before it.
inline constexpr double kGapSeconds = 0.1;
// kDecodeProgressEvery: the least wall time between two progress reports.
inline constexpr base::Duration kDecodeProgressEvery = std::chrono::milliseconds(250);

struct DecodeOptions {
  // cancel: looked at before every packet; when set the decoding ends with "cancelled".
  const std::atomic<bool>* cancel = nullptr;
  // limit_seconds: the most media seconds (silence put in for gaps included) decoded; more is "too-long".
  double limit_seconds = kLongestSeconds;
  base::Clock* clock = &base::system_clock();
  // progress: the media seconds decoded so far, at most once per kDecodeProgressEvery of `clock`.
  std::function<void(double decoded)> progress;
};

// media_decode: the chosen track of `path` (media_open) as 16 kHz mono samples. A damaged packet (FFmpeg's
// invalid-data answer) and a frame without channels are dropped; a packet of another track is passed over.
// Fails with InvalidInput and media_open's words, kNoAudio (no sound decoded at all), kUnsupported (no decoder,
// a rate the resampler refuses, any reading or decoding error but the end and damaged data) or kTooLong (checked
// before a gap's silence is added, so a lying time stamp never asks for more memory than the limit), and with
// Cancelled kCancelledWord.
[[nodiscard]] Result<std::vector<float>> media_decode(const std::filesystem::path& path, const DecodeOptions& options);

}  // namespace tavro::app::viewing
