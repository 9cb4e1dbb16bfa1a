#include "audio/frames.h"

#include <cstring>

namespace tavro::audio {
namespace {

template <class T>
T load(const std::byte* at) {
  T value;
  std::memcpy(&value, at, sizeof(T));
  return value;
}

// One conversion per accepted format, each an exact power-of-two scale.
struct FromI8 {
  using Word = std::int8_t;
  static float convert(Word s) { return static_cast<float>(s) * 0x1p-7f; }
};
struct FromI16 {
  using Word = std::int16_t;
  static float convert(Word s) { return static_cast<float>(s) * 0x1p-15f; }
};
struct FromI24 {
  using Word = std::int32_t;
  // The value sits in the low 24 bits; whatever the top byte holds, the sign comes from bit 23.
  static float convert(Word s) {
    const auto value = static_cast<std::int32_t>(static_cast<std::uint32_t>(s) << 8) >> 8;
    return static_cast<float>(value) * 0x1p-23f;
  }
};
struct FromI32 {
  using Word = std::int32_t;
  static float convert(Word s) { return static_cast<float>(s) * 0x1p-31f; }
};
struct FromU8 {
  using Word = std::uint8_t;
  static float convert(Word s) { return static_cast<float>(static_cast<int>(s) - 128) * 0x1p-7f; }
};
struct FromU16 {
  using Word = std::uint16_t;
  static float convert(Word s) { return static_cast<float>(static_cast<std::int32_t>(s) - 32768) * 0x1p-15f; }
};
struct FromF32 {
  using Word = float;
  static float convert(Word s) { return s; }
};
struct FromF64 {
  using Word = double;
  static float convert(Word s) { return static_cast<float>(s); }
};

template <class From>
std::size_t append_as(std::uint16_t channels, std::span<const std::byte> bytes, std::vector<float>& out) {
  using Word = typename From::Word;
  const std::size_t samples = bytes.size() / sizeof(Word);
  const std::size_t frames = samples / channels;
  const float scale = 1.0f / static_cast<float>(channels);
  const std::byte* at = bytes.data();
  const std::size_t start = out.size();
  out.resize(start + frames);
  for (std::size_t f = 0; f < frames; ++f) {
    float sum = 0.0f;
    for (std::uint16_t c = 0; c < channels; ++c, at += sizeof(Word)) sum += From::convert(load<Word>(at));
    out[start + f] = sum * scale;
  }
  return frames;
}

}  // namespace

bool is_accepted_format(SampleFormat format) {
  switch (format) {
    case SampleFormat::I8:
    case SampleFormat::I16:
    case SampleFormat::I24:
    case SampleFormat::I32:
    case SampleFormat::U8:
    case SampleFormat::U16:
    case SampleFormat::F32:
    case SampleFormat::F64: return true;
    default: return false;
  }
}

std::size_t append_mono(SampleFormat format, std::uint16_t channels, std::span<const std::byte> bytes,
                        std::vector<float>& out) {
  if (channels == 0) return 0;
  switch (format) {
    case SampleFormat::I8: return append_as<FromI8>(channels, bytes, out);
    case SampleFormat::I16: return append_as<FromI16>(channels, bytes, out);
    case SampleFormat::I24: return append_as<FromI24>(channels, bytes, out);
    case SampleFormat::I32: return append_as<FromI32>(channels, bytes, out);
    case SampleFormat::U8: return append_as<FromU8>(channels, bytes, out);
    case SampleFormat::U16: return append_as<FromU16>(channels, bytes, out);
    case SampleFormat::F32: return append_as<FromF32>(channels, bytes, out);
    case SampleFormat::F64: return append_as<FromF64>(channels, bytes, out);
    default: return 0;
  }
}

std::optional<MonoBlocks> MonoBlocks::create(SampleFormat format, std::uint16_t channels, std::uint32_t rate,
                                             base::Sender<Block> frames, DroppedCounter dropped) {
  if (!is_accepted_format(format) || channels == 0 || !dropped) return std::nullopt;
  auto resampler = resampler_new(rate, kBlockRate);
  if (!resampler) return std::nullopt;
  return MonoBlocks(format, channels, std::move(*resampler), std::move(frames), std::move(dropped));
}

MonoBlocks::MonoBlocks(SampleFormat format, std::uint16_t channels, Resampler resampler, base::Sender<Block> frames,
                       DroppedCounter dropped)
    : format_(format),
      channels_(channels),
      resampler_(std::move(resampler)),
      frames_(std::move(frames)),
      dropped_(std::move(dropped)) {
  pending_.reserve(2 * kBlockSamples);
}

void push_frames(MonoBlocks& blocks, std::span<const std::byte> bytes) {
  blocks.scratch_.clear();
  append_mono(blocks.format_, blocks.channels_, bytes, blocks.scratch_);
  resampler_push(blocks.resampler_, blocks.scratch_, blocks.pending_);
  std::size_t taken = 0;
  while (blocks.pending_.size() - taken >= kBlockSamples) {
    const auto begin = blocks.pending_.begin() + static_cast<std::ptrdiff_t>(taken);
    Block block(begin, begin + static_cast<std::ptrdiff_t>(kBlockSamples));
    taken += kBlockSamples;
    if (!blocks.frames_.try_send(std::move(block))) blocks.dropped_->fetch_add(1, std::memory_order_relaxed);
  }
  blocks.pending_.erase(blocks.pending_.begin(), blocks.pending_.begin() + static_cast<std::ptrdiff_t>(taken));
}

}  // namespace tavro::audio
