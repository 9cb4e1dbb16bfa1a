// The stretch tracker: follows the pause after a spoken stretch so that the early recognition made 0.2 s into
// the pause can stand for the stretch's final recognition when the stretch closes on the same audio, instead of
// recognizing the same samples twice. Owned by the session loop's thread.
//
//   stretch_track(tracker, StretchChange::SpeechEnd, position);          // a pause begins
//   tracker.open = false; tracker.partial_tried = true;                  // the early recognition runs...
//   tracker.partial_start = start; tracker.partial_length = length;
//   stretch_keep_partial(tracker, text, words);
//   if (stretch_close(tracker, stretch, allowed)) {                      // the detector closed the stretch
//     if (auto early = stretch_reuse_partial(tracker, stretch.start, stretch.length, std::nullopt)) use(*early);
//   }
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "asr/recognizer.h"

namespace tavro::engine {

// StretchChange: the voice detector's report for one chunk.
enum class StretchChange : std::uint8_t { SpeechStart, SpeechEnd, None };

// EarlyResult: an early recognition's timed words and text.
struct EarlyResult {
  std::vector<asr::TimedWord> words;
  std::string text;
  friend bool operator==(const EarlyResult&, const EarlyResult&) = default;
};

// ReusedResult: an early result given back for the final recognition, with the span it covers.
struct ReusedResult {
  std::vector<asr::TimedWord> words;
  std::string text;
  std::uint64_t start = 0;
  std::uint64_t length = 0;
};

struct StretchTracker {
  bool open = false;                // a pause has begun and its early recognition is due
  std::uint64_t start = 0;          // sample position where the pause began
  bool partial_tried = false;       // an early recognition was tried during this pause
  std::uint64_t partial_start = 0;  // the span of stretch audio that it covered
  std::uint64_t partial_length = 0;
  std::optional<EarlyResult> kept;      // its result
  std::optional<EarlyResult> reusable;  // the result kept when the stretch closed
  std::uint64_t reusable_start = 0;
  std::uint64_t reusable_length = 0;
};

// StretchSpan: the start and length of a closed stretch; stretch_close may shorten it.
struct StretchSpan {
  std::uint64_t start = 0;
  std::uint64_t length = 0;
};

// stretch_track: feeds the detector's report. SpeechEnd opens the tracker at `position` (kept and reusable
// emptied, nothing tried yet). SpeechStart clears it and returns whether an early recognition had been tried
// (its text is now void). None does nothing and returns false.
bool stretch_track(StretchTracker& tracker, StretchChange change, std::uint64_t position);

// stretch_keep_partial: with an early recognition tried, keeps `text` and `words` as its result; otherwise
// drops them and empties the kept result.
void stretch_keep_partial(StretchTracker& tracker, std::string_view text, std::vector<asr::TimedWord> words);

// stretch_close: the stretch has closed. True when `allowed`, an early recognition was tried over a non-empty
// span that starts where the stretch starts and is no longer than it: the stretch is then shortened to that
// span and the kept result becomes reusable for it. False otherwise, and the kept result is dropped. Either
// way the tracker is closed and an earlier reusable result is dropped.
bool stretch_close(StretchTracker& tracker, StretchSpan& stretch, bool allowed);

// stretch_reuse_partial: takes the reusable result out (the tracker has none afterwards); gives it when its
// span is exactly (start, length) and either no text is asked for or `text` has the same bytes as its text.
std::optional<ReusedResult> stretch_reuse_partial(StretchTracker& tracker, std::uint64_t start, std::uint64_t length,
                                                  std::optional<std::string_view> text);

// stretch_reset: empties kept and reusable, clears open and partial_tried.
void stretch_reset(StretchTracker& tracker);

}  // namespace tavro::engine
