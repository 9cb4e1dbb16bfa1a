/*
 * Keeps queued samples in a vector used as a circle: `head_` marks the oldest, `size_` counts
 * them, and the next write lands at their sum, wrapped.
 */
#include "sharing/phones/floor/sample_ring.h"

#include <algorithm>

namespace tavro::app::sharing {
namespace {

constexpr std::size_t kSmallestRing = 4096;

}  // namespace

void SampleRing::append(std::span<const float> samples) {
  if (samples.empty()) return;
  if (samples.size() > ring_.size() - size_) {
    // At least doubling keeps repeated appends cheap; the copy straightens a wrapped queue so it
    // starts at index 0.
    std::vector<float> larger(std::max({ring_.size() * 2, size_ + samples.size(), kSmallestRing}));
    const std::size_t first = std::min(size_, ring_.size() - head_);
    std::copy_n(ring_.begin() + static_cast<std::ptrdiff_t>(head_), first, larger.begin());
    std::copy_n(ring_.begin(), size_ - first, larger.begin() + static_cast<std::ptrdiff_t>(first));
    ring_ = std::move(larger);
    head_ = 0;
  }
  const std::size_t tail = (head_ + size_) % ring_.size();
  // With 10 slots and the tail at 9, four samples go to 9, then 0, 1 and 2.
  const std::size_t first = std::min(samples.size(), ring_.size() - tail);
  std::copy_n(samples.begin(), first, ring_.begin() + static_cast<std::ptrdiff_t>(tail));
  std::copy(samples.begin() + static_cast<std::ptrdiff_t>(first), samples.end(), ring_.begin());
  size_ += samples.size();
}

std::span<const float> SampleRing::front_stretch() const {
  if (size_ == 0) return {};
  return std::span<const float>(ring_).subspan(head_, std::min(size_, ring_.size() - head_));
}

void SampleRing::drop_front(std::size_t count) {
  count = std::min(count, size_);
  size_ -= count;
  // Testing for empty first also avoids a modulo by zero on a ring that never held anything.
  head_ = size_ == 0 ? 0 : (head_ + count) % ring_.size();
}

}  // namespace tavro::app::sharing
