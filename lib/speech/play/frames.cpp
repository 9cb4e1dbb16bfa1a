/*
 * Turns queued mono samples into device frames, one sample per frame, copied to the left and right
 * channel. frame_writer_for fixes the layout and encoding from the device's format, and
 * frames_write uses that writer to fill raw bytes through sample_encode; floats_write fills float
 * buffers without a writer. Both fills draw from the queue through take, so an empty queue becomes
 * silence. Nothing here locks: the caller must guard the queue during a fill.
 */
#include "speech/play/frames.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace tavro::speech {
namespace {

// The limits are tested before the cast because converting a double outside the int32 range is
// undefined. NaN would pass both tests, so the caller must have removed it.
std::int32_t saturated_i32(double v) {
  if (v <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  if (v >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(v);
}

// Shifting gives the same byte order on any host. For -8388607 the bits are 0xFF800001, and three
// bytes give 01 00 80: dropping the top byte leaves the 24-bit two's complement value.
void put_le(std::byte* out, std::uint32_t bits, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i) out[i] = static_cast<std::byte>((bits >> (8 * i)) & 0xFF);
}

// A sample that is not finite is still removed from the queue, so it costs one silent frame and
// the samples after it keep their timing.
float take(std::deque<float>& queue) {
  if (queue.empty()) return 0.0f;
  const float x = queue.front();
  queue.pop_front();
  return std::isfinite(x) ? x : 0.0f;
}

}  // namespace

std::size_t encoding_bytes(SampleEncoding encoding) {
  switch (encoding) {
    case SampleEncoding::F32: return 4;
    case SampleEncoding::I16: return 2;
    case SampleEncoding::I24: return 3;
    case SampleEncoding::I32: return 4;
  }
  return 4;
}

void sample_encode(SampleEncoding encoding, float x, std::byte* out) {
  // This has to come before the clamp, which lets NaN through to the integer casts. Infinity also
  // becomes silence rather than full scale.
  if (!std::isfinite(x)) x = 0.0f;
  x = std::clamp(x, -1.0f, 1.0f);
  switch (encoding) {
    case SampleEncoding::F32: {
      std::uint32_t bits;
      std::memcpy(&bits, &x, sizeof bits);
      put_le(out, bits, 4);
      return;
    }
    case SampleEncoding::I16: {
      const float v = std::clamp(std::round(x * 32767.0f), -32768.0f, 32767.0f);
      put_le(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)), 2);
      return;
    }
    case SampleEncoding::I24:
      put_le(out, static_cast<std::uint32_t>(saturated_i32(std::round(static_cast<double>(x) * 8388607.0))), 3);
      return;
    case SampleEncoding::I32:
      // A float cannot hold 2147483647 and would round it up to 2147483648, hence the product in
      // double.
      put_le(out, static_cast<std::uint32_t>(saturated_i32(std::round(static_cast<double>(x) * 2147483647.0))), 4);
      return;
  }
}

std::optional<FrameWriter> frame_writer_for(const platform::DeviceFormat& format) {
  if (format.channels == 0 || format.rate == 0) return std::nullopt;
  FrameWriter writer;
  switch (format.encoding) {
    case platform::DeviceEncoding::F32: writer.encoding = SampleEncoding::F32; break;
    case platform::DeviceEncoding::S16: writer.encoding = SampleEncoding::I16; break;
    case platform::DeviceEncoding::S24: writer.encoding = SampleEncoding::I24; break;
    case platform::DeviceEncoding::S32: writer.encoding = SampleEncoding::I32; break;
    case platform::DeviceEncoding::Other: return std::nullopt;
  }
  constexpr std::uint32_t kFront = platform::kSpeakerFrontLeft | platform::kSpeakerFrontRight;
  // Both front bits must be set. A two-channel device with front right and rear left gets right =
  // 0, so samples go to channel 0 alone.
  const bool stereo = format.channels >= 2 && (format.speakers == 0 || (format.speakers & kFront) == kFront);
  writer.channels = format.channels;
  writer.left = 0;
  writer.right = stereo ? 1 : 0;
  writer.rate = format.rate;
  return writer;
}

void frames_write(const FrameWriter& writer, std::span<std::byte> buffer, std::deque<float>& queue, bool hold) {
  std::fill(buffer.begin(), buffer.end(), std::byte{0});
  const std::size_t frame = writer.frame_bytes();
  // A frame of zero bytes would never advance the loop below.
  if (frame == 0) return;
  const std::size_t bytes = encoding_bytes(writer.encoding);
  for (std::size_t at = 0; at + frame <= buffer.size(); at += frame) {
    const float x = hold ? 0.0f : take(queue);
    std::byte* f = buffer.data() + at;
    sample_encode(writer.encoding, x, f + writer.left * bytes);
    if (writer.right != writer.left) sample_encode(writer.encoding, x, f + writer.right * bytes);
  }
}

void floats_write(std::span<float> buffer, std::uint16_t channels, std::uint16_t left, std::uint16_t right,
                  std::deque<float>& queue, bool hold) {
  const std::size_t step = std::max<std::uint16_t>(channels, 1);
  for (std::size_t at = 0; at < buffer.size(); at += step) {
    // With 7 floats and 3 channels the frames start at 0, 3 and 6, and the last has size 1: it
    // still takes a sample, but the right channel falls outside it.
    const std::size_t size = std::min(step, buffer.size() - at);
    std::fill_n(buffer.begin() + static_cast<std::ptrdiff_t>(at), size, 0.0f);
    if (hold) continue;
    const float x = take(queue);
    if (left < size) buffer[at + left] = x;
    if (right < size) buffer[at + right] = x;
  }
}

}  // namespace tavro::speech
