// Text to Whisper tokens: the byte-pair encoder used for the term hints and the previous sentence of the
// decoding prompt. It needs no merge list: the pair-rank table maps every token's bytes to its id, and a lower
// id is an earlier merge.
//
//   tavro::asr::Ranks ranks = tavro::asr::ranks_from_pieces(pieces);   // once, kept by the recognizer
//   std::vector<std::uint64_t> tokens = tavro::asr::bpe_encode(" Kotlin", ranks);
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/text_hash.h"

namespace tavro::asr {

// Ranks: token bytes to id, looked up with string views.
using Ranks = base::TextMap<std::uint64_t>;

// ranks_from_pieces: every non-empty entry of `pieces` mapped to its id; when two ids hold the same bytes the
// higher id wins.
Ranks ranks_from_pieces(std::span<const std::string> pieces);

// split_pieces: the pre-tokenised pieces of `text`, views into it. A piece is a run of one character class
// (White_Space, Alphabetic, numeric, other); a run of white space that is followed by more text and ends in
// U+0020 gives its last space to the run after it (" word"), its other characters forming a piece of their
// own. Invalid UTF-8 counts as "other".
std::vector<std::string_view> split_pieces(std::string_view text);

// bpe_encode: the token ids of `text`: each piece starts as one symbol per byte; the adjacent pair whose joined
// bytes have the smallest id (the leftmost on a tie) is joined until no pair has an id; then each symbol's id,
// symbols without one left out. Never fails; the empty text gives no tokens.
std::vector<std::uint64_t> bpe_encode(std::string_view text, const Ranks& ranks);

}  // namespace tavro::asr
