// Audio frames: device buffers in any accepted sample format and channel count become blocks of exactly 512
// mono 32-bit float samples at 16,000 Hz, the one shape everything the program hears reaches the engine in.
//
// A MonoBlocks converter belongs to one opened stream. push_frames, called from the stream's data callback
// for every buffer, converts each sample to float by an exact power-of-two scale, averages the channels of
// each frame, resamples to 16 kHz ("audio/resample.h") and sends every full block on the frames channel
// without waiting: when the channel is full or its receiver is gone the block is dropped and counted.
//
//   auto [tx, rx] = tavro::base::bounded_channel<tavro::audio::Block>(312);
//   auto dropped = std::make_shared<std::atomic<std::uint64_t>>(0);
//   auto blocks = tavro::audio::MonoBlocks::create(SampleFormat::I16, 2, 48000, tx, dropped);
//   if (!blocks) return;                                   // format, channels or rate not accepted
//   tavro::audio::push_frames(*blocks, buffer_bytes);      // in the device callback; never blocks
//   while (auto block = rx.try_recv()) use(*block);        // 512 samples each
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "audio/resample.h"
#include "base/channel.h"
#include "platform/audio.h"

namespace tavro::audio {

using platform::SampleFormat;

// Block: exactly kBlockSamples mono samples at kBlockRate Hz (32 ms).
using Block = std::vector<float>;
inline constexpr std::size_t kBlockSamples = 512;
inline constexpr std::uint32_t kBlockRate = 16000;

// DroppedCounter: the count of blocks thrown away, shared by a capture's handle, its thread and its streams.
using DroppedCounter = std::shared_ptr<std::atomic<std::uint64_t>>;

// is_accepted_format: true for i8, i16, i24, i32, u8, u16, f32 and f64; i64, u24, u32 and u64 are refused.
bool is_accepted_format(SampleFormat format);

// append_mono: converts the interleaved samples in `bytes` (native byte order, any alignment) and appends
// the average of each frame's `channels` samples to `out`. Whole frames only: a trailing partial frame (and a
// trailing partial sample) is ignored. Conversion: i8 s/2^7, i16 s/2^15, i24 s/2^23 (the low 24 bits of the
// word, sign-extended), i32 s/2^31, u8 (s-128)/2^7, u16 (s-32768)/2^15, f32 s, f64 the nearest float; the
// channel sum is taken in single precision in channel order and multiplied by 1/channels. Returns the number
// of frames appended; 0 without doing anything when `channels` is 0 or the format is not accepted.
std::size_t append_mono(SampleFormat format, std::uint16_t channels, std::span<const std::byte> bytes,
                        std::vector<float>& out);

// MonoBlocks: the converter of one stream. Movable, not copyable; used by one thread at a time.
class MonoBlocks {
 public:
  // create: a converter for buffers of `format` with `channels` channels at `rate` Hz that sends on `frames`
  // and counts refused blocks in `dropped`. nullopt when the format is not accepted, `channels` is 0, or no
  // resampler exists from `rate` to 16,000 Hz.
  static std::optional<MonoBlocks> create(SampleFormat format, std::uint16_t channels, std::uint32_t rate,
                                          base::Sender<Block> frames, DroppedCounter dropped);

  MonoBlocks(MonoBlocks&&) noexcept = default;
  MonoBlocks& operator=(MonoBlocks&&) noexcept = default;
  MonoBlocks(const MonoBlocks&) = delete;
  MonoBlocks& operator=(const MonoBlocks&) = delete;

  SampleFormat format() const { return format_; }
  std::uint16_t channels() const { return channels_; }
  // pending: the resampled samples waiting for the next block (fewer than 512 between calls).
  std::size_t pending() const { return pending_.size(); }

 private:
  MonoBlocks(SampleFormat format, std::uint16_t channels, Resampler resampler, base::Sender<Block> frames,
             DroppedCounter dropped);
  friend void push_frames(MonoBlocks& blocks, std::span<const std::byte> bytes);

  SampleFormat format_;
  std::uint16_t channels_;
  Resampler resampler_;
  std::vector<float> scratch_;
  std::vector<float> pending_;
  base::Sender<Block> frames_;
  DroppedCounter dropped_;
};

// push_frames: one device buffer of interleaved samples in the converter's format. Converts and resamples
// them, then try-sends every full 512-sample block; a block the channel refuses (full, or its receiver gone)
// is dropped and adds 1 to the dropped counter. The remaining samples open the next block. Never blocks; the
// only allocation in steady state is each block sent.
void push_frames(MonoBlocks& blocks, std::span<const std::byte> bytes);

}  // namespace tavro::audio
