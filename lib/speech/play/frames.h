// Writing queued mono samples into a device's frames: the sample encodings a render stream is written in,
// the frame writer fixed from the device's own format, and the two fills (the render stream's bytes, the
// converted stream's floats). Every sample lands in the left and right channel of its frame; further
// channels stay silent. Samples that are not finite are written as 0.
//
//   auto writer = frame_writer_for(device_format);   // nullopt: not a format Tavro writes
//   frames_write(*writer, buffer, queue.samples, hold);
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>

#include "platform/playback.h"

namespace tavro::speech {

// SampleEncoding: f32, or 16-, 24- (three bytes, packed) or 32-bit signed integers; all little-endian.
enum class SampleEncoding : std::uint8_t { F32 = 0, I16 = 1, I24 = 2, I32 = 3 };

// encoding_bytes: 4, 2, 3, 4.
std::size_t encoding_bytes(SampleEncoding encoding);

// sample_encode: x (0 when not finite) clamped to [-1, 1], then f32 as is; i16: x * 32767 in float, rounded
// half away from zero; i24: x * 8388607, i32: x * 2147483647, in double, rounded half away from zero and
// saturated, the low three or all four bytes. Writes encoding_bytes(encoding) bytes at `out`.
void sample_encode(SampleEncoding encoding, float x, std::byte* out);

// FrameWriter: how samples land in a device's frames.
struct FrameWriter {
  std::uint16_t channels = 1;
  std::uint16_t left = 0;
  std::uint16_t right = 0;  // 1 when the device is stereo-capable, else 0
  std::uint32_t rate = 0;
  SampleEncoding encoding = SampleEncoding::F32;

  std::size_t frame_bytes() const { return static_cast<std::size_t>(channels) * encoding_bytes(encoding); }
  friend bool operator==(const FrameWriter&, const FrameWriter&) = default;
};

// frame_writer_for: the writer for a device's own format; nullopt when it is not one Tavro writes (no
// channels, no rate, an encoding other than f32, s16, s24 or s32). Stereo-capable: at least two channels
// placed either nowhere or at both front left and front right.
std::optional<FrameWriter> frame_writer_for(const platform::DeviceFormat& format);

// frames_write: zeroes `buffer`, then writes each whole frame: silence while `hold` (taking nothing), else the
// queue's front sample (0 when it is empty) into the left and right channel.
void frames_write(const FrameWriter& writer, std::span<std::byte> buffer, std::deque<float>& queue, bool hold);

// floats_write: the same for interleaved floats of `channels` channels (at least 1); the last frame may be
// short, and a channel lands only where it lies inside it.
void floats_write(std::span<float> buffer, std::uint16_t channels, std::uint16_t left, std::uint16_t right,
                  std::deque<float>& queue, bool hold);

}  // namespace tavro::speech
