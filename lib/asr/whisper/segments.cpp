/*
 * Turns the token ids of one decoded window into timed words, and a list of terms into hint
 * tokens. window_words walks the ids in order, gathers text ids in `pending` and hands them to
 * segment_words whenever a timestamp closes the segment. segment_words empties that vector, so the
 * same one serves the next segment. pack_hints stands apart and uses only the BPE ranks.
 */
#include "asr/whisper/segments.h"

#include <algorithm>

#include "asr/whisper/rules.h"
#include "base/text.h"
#include "base/unicode.h"

namespace tavro::asr {

void segment_words(std::span<const std::string> pieces, std::vector<std::uint64_t>& tokens, float start, float end,
                   std::vector<TimedWord>& out) {
  const float step = (std::max(end, start) - start) / static_cast<float>(std::max<std::size_t>(tokens.size(), 1));
  std::string waiting;
  float piece_start = start;
  for (std::size_t d = 0; d < tokens.size(); ++d) {
    // The start moves only while nothing waits, so a character spread over tokens 1 to 3 keeps the
    // time of token 1.
    if (waiting.empty()) piece_start = start + static_cast<float>(d) * step;
    if (tokens[d] < pieces.size()) waiting += pieces[static_cast<std::size_t>(tokens[d])];
    if (!waiting.empty() && base::is_valid_utf8(waiting)) {
      out.push_back({.text = std::move(waiting), .start = piece_start, .confidence = std::nullopt});
      // A moved-from string has an unspecified value, and the tests on `waiting` need it to be
      // empty.
      waiting.clear();
    }
  }
  if (!waiting.empty())
    out.push_back({.text = base::utf8_lossy(waiting), .start = piece_start, .confidence = std::nullopt});
  tokens.clear();
}

void window_words(std::span<const std::uint64_t> tokens, std::span<const std::string> pieces,
                  std::uint64_t timestamp_begin, float length, float offset, std::vector<TimedWord>& out) {
  // `out` may already hold words of earlier windows, and only those added from here on get the
  // offset.
  const std::size_t first_new = out.size();
  float segment_start = 0;
  bool open = false;
  std::vector<std::uint64_t> pending;
  for (const std::uint64_t id : tokens) {
    if (id >= timestamp_begin) {
      const float time = std::min(length, static_cast<float>(id - timestamp_begin) * kTimestampStep);
      if (open && !pending.empty()) {
        segment_words(pieces, pending, segment_start, time, out);
        open = false;
      } else {
        // A timestamp with no pending text restarts the segment: after 1.0 s, an id without a
        // piece and 2.0 s, the next word starts at 2.0.
        open = true;
        segment_start = time;
      }
    } else if (id < pieces.size() && !pieces[static_cast<std::size_t>(id)].empty()) {
      pending.push_back(id);
      open = true;
    }
  }
  if (!pending.empty()) segment_words(pieces, pending, segment_start, length, out);
  for (std::size_t i = first_new; i < out.size(); ++i) out[i].start += offset;
}

Hints pack_hints(std::span<const std::string> terms, const Ranks& ranks) {
  Hints hints;
  for (const std::string& raw : terms) {
    const std::string_view term = base::trim_white_space(raw);
    if (term.empty()) continue;
    const auto tokens = bpe_encode(" " + std::string(term), ranks);
    if (tokens.empty()) break;
    const std::size_t h = hints.tokens.size();
    if ((h == 0 && tokens.size() + 1 > kHintTokens) || (h > 0 && h + tokens.size() + 2 > kHintTokens)) break;
    if (h > 0) {
      // Recorded before the comma goes in, so the join is the index of the comma itself.
      hints.joins.push_back(h);
      const auto comma = bpe_encode(",", ranks);
      hints.tokens.insert(hints.tokens.end(), comma.begin(), comma.end());
    }
    hints.tokens.insert(hints.tokens.end(), tokens.begin(), tokens.end());
  }
  if (!hints.tokens.empty()) {
    const auto stop = bpe_encode(".", ranks);
    hints.tokens.insert(hints.tokens.end(), stop.begin(), stop.end());
  }
  return hints;
}

}  // namespace tavro::asr
