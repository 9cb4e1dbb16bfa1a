/*
 * Adds up stereo streams that arrive at different paces. push queues samples under an input's name
 * and stamps the time, finish marks an input as ended, and take decides how many frames may leave,
 * sums them from the front of the queues and forgets ended inputs once they are empty.
 */
#include "audio/internal/mix.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace tavro::audio::internal {

Mixer::Mixer(base::Duration hold, std::size_t max_frames)
    : hold_(hold), max_frames_(std::max<std::size_t>(max_frames, 1)) {}

// Even an empty packet renews the input's time, and a push after finish makes it live again.
void Mixer::push(const std::string& input, std::span<const std::int16_t> samples, base::SteadyTime now) {
  Input& in = inputs_[input];
  in.last = now;
  in.finished = false;
  in.samples.insert(in.samples.end(), samples.begin(),
                    samples.begin() + static_cast<std::ptrdiff_t>(samples.size() & ~std::size_t{1}));
}

void Mixer::finish(const std::string& input) {
  auto it = inputs_.find(input);
  if (it == inputs_.end()) return;
  if (it->second.samples.empty()) {
    inputs_.erase(it);
  } else {
    it->second.finished = true;
  }
}

std::vector<std::int16_t> Mixer::take(base::SteadyTime now) {
  std::optional<std::size_t> waited;  // the least queued by an input still delivering
  std::size_t most = 0;
  for (const auto& [name, in] : inputs_) {
    most = std::max(most, in.frames());
    // A live input with an empty queue sets this to 0 and holds everything back.
    if (!in.finished && now - in.last < hold_) waited = std::min(waited.value_or(in.frames()), in.frames());
  }
  std::size_t n = waited.value_or(most);
  // The cap wins over waiting: with 4 frames queued and a limit of 2, 2 go out.
  if (most > max_frames_) n = std::max(n, most - max_frames_);
  std::vector<std::int16_t> out;
  if (n > 0) {
    std::vector<std::int32_t> sum(2 * n, 0);
    for (auto& [name, in] : inputs_) {
      // Shorter queues simply add nothing to the later frames.
      const std::size_t k = std::min(2 * n, in.samples.size());
      for (std::size_t i = 0; i < k; ++i) sum[i] += in.samples[i];
      in.samples.erase(in.samples.begin(), in.samples.begin() + static_cast<std::ptrdiff_t>(k));
    }
    out.resize(sum.size());
    for (std::size_t i = 0; i < sum.size(); ++i) {
      out[i] = static_cast<std::int16_t>(std::clamp<std::int32_t>(sum[i], std::numeric_limits<std::int16_t>::min(),
                                                                  std::numeric_limits<std::int16_t>::max()));
    }
  }
  std::erase_if(inputs_, [](const auto& entry) { return entry.second.finished && entry.second.samples.empty(); });
  return out;
}

}  // namespace tavro::audio::internal
