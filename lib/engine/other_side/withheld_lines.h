// Lines the session loop keeps back: the ring of the last three withheld lines (lines with unsure words,
// taken out later), and the newest held lines taken out together.
//
//   WithheldLines ring;
//   recent_lines_push(ring, samples, words, seconds, start, line_id, speaker);   // false under 1 s
//   std::vector<HeldLine> out = take_newest_lines(held, std::move(line));
//
// The session loop owns both; the listening thread.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "asr/recognizer.h"
#include "engine/lines/line_output.h"

namespace tavro::engine {

inline constexpr std::size_t kWithheldMost = 3;
inline constexpr std::size_t kNewestLines = 6;

// WithheldLine: a copy of the line's samples, the caller's reference to it and two values it gives, and
// whether nothing was heard in it.
struct WithheldLine {
  std::vector<float> samples;
  std::uint64_t line = 0;
  std::uint32_t small = 0;
  std::uint64_t wide = 0;
  bool nothing_heard = false;
};

// WithheldLines: oldest first, at most three.
using WithheldLines = std::deque<WithheldLine>;

// recent_lines_push: a line of at least 1 s joins the ring, the oldest leaving a full one; false (nothing
// changed) for a shorter line.
bool recent_lines_push(WithheldLines& ring, std::span<const float> samples, std::span<const asr::TimedWord> words,
                       float seconds, std::uint64_t wide, std::uint64_t line, std::uint32_t small);

// take_newest_lines: appends `line`, then takes out the newest six (all when fewer), oldest first.
std::vector<HeldLine> take_newest_lines(std::deque<HeldLine>& ring, HeldLine line);

}  // namespace tavro::engine
