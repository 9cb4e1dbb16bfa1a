// SampleRing: a queue of audio samples in one ring of memory, for the floor's pending audio: appending writes
// behind the newest sample and draining moves the front, so neither moves the samples already queued (only
// growing the ring copies them once into a larger one).
//
//   SampleRing pending;
//   pending.append(piece);
//   std::span<const float> oldest = pending.front_stretch();   // hand these over, then
//   pending.drop_front(oldest.size());
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace tavro::app::sharing {

class SampleRing {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // append: queues `samples` behind the newest, growing the ring when they do not fit.
  void append(std::span<const float> samples);
  // front_stretch: the oldest queued samples that lie together in memory, in order; all of them unless the
  // queue wraps around the ring's end. Empty for an empty queue. Valid until the next change.
  std::span<const float> front_stretch() const;
  // drop_front: removes the oldest `count` samples (all of them when fewer are queued).
  void drop_front(std::size_t count);

 private:
  std::vector<float> ring_;
  std::size_t head_ = 0;  // index of the oldest sample
  std::size_t size_ = 0;
};

}  // namespace tavro::app::sharing
