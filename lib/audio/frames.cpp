#include "audio/frames.h"

#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// One frame: the channels' samples converted and added in channel order from zero, then scaled. `Channels` 0
// reads the count from `channels`; 1 and 2 fix it, so that the loop over them disappears.
template <class From, std::uint16_t Channels>
float frame_average(const std::byte* at, std::uint16_t channels, float scale) {
  using Word = typename From::Word;
  const std::uint16_t count = Channels == 0 ? channels : Channels;
  float sum = 0.0f;
  for (std::uint16_t c = 0; c < count; ++c) sum += From::convert(load<Word>(at + c * sizeof(Word)));
  return sum * scale;
}

// simd_frames: the frames of the common device formats done four at a time; returns how many it did. Each lane
// computes what frame_average does, in the same order, so the results are the same bits.
template <class From, std::uint16_t Channels>
std::size_t simd_frames([[maybe_unused]] const std::byte* at, [[maybe_unused]] std::size_t frames,
                        [[maybe_unused]] float* out) {
#if defined(__SSE2__)
  constexpr bool kF32 = std::is_same_v<From, FromF32>;
  constexpr bool kI16 = std::is_same_v<From, FromI16>;
  if constexpr ((kF32 || kI16) && (Channels == 1 || Channels == 2)) {
    const __m128 scale = _mm_set1_ps(1.0f / static_cast<float>(Channels));
    const __m128 zero = _mm_setzero_ps();
    // Four consecutive samples of the buffer as floats.
    const auto four = [&](std::size_t sample) {
      if constexpr (kF32) {
        return _mm_loadu_ps(reinterpret_cast<const float*>(at) + sample);
      } else {
        const __m128i words = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at + sample * sizeof(std::int16_t)));
        const __m128i wide = _mm_srai_epi32(_mm_unpacklo_epi16(words, words), 16);
        return _mm_mul_ps(_mm_cvtepi32_ps(wide), _mm_set1_ps(0x1p-15f));
      }
    };
    std::size_t f = 0;
    for (; f + 4 <= frames; f += 4) {
      __m128 sum;
      if constexpr (Channels == 1) {
        sum = _mm_add_ps(zero, four(f));
      } else {
        const __m128 a = four(2 * f);      // l0 r0 l1 r1
        const __m128 b = four(2 * f + 4);  // l2 r2 l3 r3
        const __m128 left = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 right = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
        sum = _mm_add_ps(_mm_add_ps(zero, left), right);
      }
      _mm_storeu_ps(out + f, _mm_mul_ps(sum, scale));
    }
    return f;
  }
#endif
  return 0;
}

template <class From, std::uint16_t Channels>
void append_frames(std::uint16_t channels, const std::byte* at, std::size_t frames, float* out) {
  using Word = typename From::Word;
  const float scale = 1.0f / static_cast<float>(channels);
  const std::size_t stride = static_cast<std::size_t>(channels) * sizeof(Word);
  std::size_t f = simd_frames<From, Channels>(at, frames, out);
  for (; f < frames; ++f) out[f] = frame_average<From, Channels>(at + f * stride, channels, scale);
}

template <class From>
std::size_t append_as(std::uint16_t channels, std::span<const std::byte> bytes, std::vector<float>& out) {
  using Word = typename From::Word;
  const std::size_t samples = bytes.size() / sizeof(Word);
  const std::size_t frames = samples / channels;
  const std::size_t start = out.size();
  out.resize(start + frames);
  float* to = out.data() + start;
  switch (channels) {
    case 1: append_frames<From, 1>(channels, bytes.data(), frames, to); break;
    case 2: append_frames<From, 2>(channels, bytes.data(), frames, to); break;
    default: append_frames<From, 0>(channels, bytes.data(), frames, to); break;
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
