#include "engine/other_side/withheld_lines.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "engine/stretches/word_doubt.h"

namespace tavro::engine {

bool recent_lines_push(WithheldLines& ring, std::span<const float> samples, std::span<const asr::TimedWord> words,
                       float seconds, std::uint64_t wide, std::uint64_t line, std::uint32_t small) {
  if (!(seconds >= 1.0f)) return false;
  if (ring.size() >= kWithheldMost) ring.pop_front();
  ring.push_back(WithheldLine{.samples = std::vector<float>(samples.begin(), samples.end()),
                              .line = line,
                              .small = small,
                              .wide = wide,
                              .nothing_heard = nothing_heard(words, seconds)});
  return true;
}

std::vector<HeldLine> take_newest_lines(std::deque<HeldLine>& ring, HeldLine line) {
  ring.push_back(std::move(line));
  const std::size_t taken = std::min(ring.size(), kNewestLines);
  const auto first = ring.end() - static_cast<std::ptrdiff_t>(taken);
  std::vector<HeldLine> out(std::make_move_iterator(first), std::make_move_iterator(ring.end()));
  ring.erase(first, ring.end());
  return out;
}

}  // namespace tavro::engine
