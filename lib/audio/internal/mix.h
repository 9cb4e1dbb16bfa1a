// The mixer of a loopback source: the 16-bit stereo sound of several session streams, each arriving in its
// own packets at its own pace, summed into one stream.
//
// Packets are queued per input. take() hands out as many frames as every input that is still delivering has
// queued; an input that has delivered nothing for `hold` stops holding the others back, and no input's queue
// grows beyond `max_frames` (its excess goes out with whatever the others have). Sums saturate at the 16-bit
// limits. Used by one thread.
//
//   Mixer mixer;
//   mixer.push("17", samples, clock.now());   // interleaved L R L R ...
//   auto mixed = mixer.take(clock.now());     // may be empty
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "base/clock.h"

namespace tavro::audio::internal {

class Mixer {
 public:
  explicit Mixer(base::Duration hold = std::chrono::milliseconds(40), std::size_t max_frames = 4800);

  // push: an input's next packet of interleaved stereo samples (a trailing odd sample is ignored).
  void push(const std::string& input, std::span<const std::int16_t> samples, base::SteadyTime now);
  // finish: the input delivers no more; what it has queued is mixed without waiting for it.
  void finish(const std::string& input);
  // take: the frames ready now, mixed; empty when none are.
  std::vector<std::int16_t> take(base::SteadyTime now);
  // inputs: the inputs with queued frames or still delivering.
  std::size_t inputs() const { return inputs_.size(); }

 private:
  struct Input {
    std::deque<std::int16_t> samples;
    base::SteadyTime last{};
    bool finished = false;
    std::size_t frames() const { return samples.size() / 2; }
  };

  base::Duration hold_;
  std::size_t max_frames_;
  std::map<std::string, Input> inputs_;
};

}  // namespace tavro::audio::internal
