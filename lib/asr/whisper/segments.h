// From Whisper tokens to timed pieces, and from the user's terms to the hint tokens of the prompt, apart from
// the models. Timestamp tokens pair up into segments; the text tokens of a segment share its time evenly, and
// a character whose bytes are spread over several tokens becomes one piece.
//
//   std::vector<tavro::asr::TimedWord> words;
//   tavro::asr::window_words(decoding.tokens, pieces, timestamp_begin, 12.5f, 30.0f, words);
//   auto hints = tavro::asr::pack_hints(terms, ranks);   // " Kotlin, Tavro." as tokens
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "asr/recognizer.h"
#include "asr/whisper/bpe.h"

namespace tavro::asr {

inline constexpr std::size_t kHintTokens = 64;  // the hint list holds at most this many tokens

// segment_words: appends the pieces of one segment's text tokens from `start` to `end` seconds and empties
// `tokens`. With n tokens, step = (max(end, start) − start) / max(n, 1); a piece starts at start + d × step for
// the index d of its first token; bytes become a piece as soon as they form valid UTF-8, and bytes still
// waiting after the last token become one piece with U+FFFD for their invalid parts. Pieces carry no
// confidence.
void segment_words(std::span<const std::string> pieces, std::vector<std::uint64_t>& tokens, float start, float end,
                   std::vector<TimedWord>& out);

// window_words: appends the pieces of one window's tokens, each start moved by `offset` seconds. A timestamp
// (id ≥ timestamp_begin) is worth min(length, (id − t) × 0.02) s: it closes an open segment with pending text,
// or else opens one there. A text token (below t with a non-empty entry of `pieces`) is pending and opens the
// segment; other ids are passed over. Pending text at the end runs to `length`.
void window_words(std::span<const std::uint64_t> tokens, std::span<const std::string> pieces,
                  std::uint64_t timestamp_begin, float length, float offset, std::vector<TimedWord>& out);

// Hints: the encoded term list and where a separator between two terms starts.
struct Hints {
  std::vector<std::uint64_t> tokens;  // " first, second, third." at most kHintTokens
  std::vector<std::size_t> joins;     // for each term after the first, the position of its comma

  friend bool operator==(const Hints&, const Hints&) = default;
};

// pack_hints: the hint list of `terms`: each term trimmed of white space, blank ones dropped, encoded with a
// leading space; a term after the first is preceded by the tokens of ",". Adding stops at the first term that
// gives no tokens or would not fit (its tokens + 1 above 64 for the first, hints + its tokens + 2 above 64 after
// it, keeping room for the comma and the full stop); a non-empty list ends with the tokens of ".".
Hints pack_hints(std::span<const std::string> terms, const Ranks& ranks);

}  // namespace tavro::asr
