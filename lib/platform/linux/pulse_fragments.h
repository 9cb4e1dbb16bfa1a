// How long the buffers are that a record stream asks the audio server for. Every wake-up of the reading threads
// costs most of its time in caches gone cold since the last one (the voice model's first run after a sleep takes
// about four times a warm one), so fewer, longer buffers are cheaper; but a buffer's length is also how late
// its first sample is read, and the end of a sentence waits for it. A stream therefore reads short buffers while
// there is sound and long ones once the sound has been digital silence for a while (every byte zero: an output
// with nothing playing, a muted microphone, a hole the server filled), going back to short ones at the first
// buffer that holds anything.
//
//   FragmentPace pace(pa_bytes_per_second(&format));
//   attr.fragsize = pace.fragment_bytes(pa_frame_size(&format));                  // at connect: short
//   if (pace.heard(bytes)) ask_for(pace.fragment_bytes(pa_frame_size(&format)));  // after every buffer
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tavro::platform::pulse {

inline constexpr std::uint32_t kShortFragmentMs = 64;  // two of the engine's 32 ms blocks a wake-up
inline constexpr std::uint32_t kLongFragmentMs = 128;  // four
inline constexpr std::uint32_t kSilenceBeforeLongMs = 2000;

// FragmentPace: the fragment length a stream asks for, from the buffers it delivered.
class FragmentPace {
 public:
  // FragmentPace: for a stream of `bytes_per_second` (at least 1); starts short.
  explicit FragmentPace(std::uint64_t bytes_per_second);

  // heard: one delivered buffer. True when the length to ask for changed: to long after kSilenceBeforeLongMs of
  // silence in a row, to short at a buffer with a byte that is not zero.
  bool heard(std::span<const std::byte> data);

  bool long_fragments() const { return long_; }
  std::uint32_t fragment_ms() const { return long_ ? kLongFragmentMs : kShortFragmentMs; }
  // fragment_bytes: fragment_ms of the stream, a whole number of `frame_bytes` (at least one frame).
  std::uint32_t fragment_bytes(std::size_t frame_bytes) const;

 private:
  std::uint64_t bytes_per_second_;
  std::uint64_t silent_bytes_ = 0;  // delivered in a row, all zero
  bool long_ = false;
};

}  // namespace tavro::platform::pulse
