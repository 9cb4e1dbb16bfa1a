/*
 * Counts zero bytes across consecutive buffers to switch between the short and long fragment, and
 * turns the current length into a byte count of whole frames.
 */
#include "platform/linux/pulse_fragments.h"

#include <algorithm>
#include <cstring>

namespace tavro::platform::pulse {

namespace {

// all_zero: whether every byte is zero, eight at a time; sound usually answers at its first bytes.
bool all_zero(std::span<const std::byte> data) {
  std::size_t at = 0;
  for (; at + 8 <= data.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, data.data() + at, sizeof word);
    if (word != 0) return false;
  }
  for (; at < data.size(); ++at) {
    if (data[at] != std::byte{0}) return false;
  }
  return true;
}

}  // namespace

FragmentPace::FragmentPace(std::uint64_t bytes_per_second)
    : bytes_per_second_(std::max<std::uint64_t>(1, bytes_per_second)) {}

bool FragmentPace::heard(std::span<const std::byte> data) {
  if (data.empty()) return false;
  if (!all_zero(data)) {
    silent_bytes_ = 0;
    if (!long_) return false;
    long_ = false;
    return true;
  }
  silent_bytes_ += data.size();
  // Multiplying both sides avoids a rounding division: at 384,000 bytes a second the switch comes
  // once 768,000 zero bytes have arrived in a row.
  if (long_ || silent_bytes_ * 1000 < std::uint64_t{kSilenceBeforeLongMs} * bytes_per_second_) return false;
  long_ = true;
  return true;
}

std::uint32_t FragmentPace::fragment_bytes(std::size_t frame_bytes) const {
  const std::uint64_t frame = std::max<std::size_t>(1, frame_bytes);
  const std::uint64_t bytes = bytes_per_second_ * fragment_ms() / 1000;
  // Rounds down to whole frames, so 16,934 bytes of 6-byte frames become 16,932; a result of zero
  // is raised to one frame.
  return static_cast<std::uint32_t>(std::max(frame, bytes / frame * frame));
}

}  // namespace tavro::platform::pulse
