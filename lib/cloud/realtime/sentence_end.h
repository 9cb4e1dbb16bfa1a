// Where the final pieces of a realtime session end a sentence: a full-width end anywhere, or a piece that is
// only ".", "!" or "?" followed by a blank and a word, unless it is the dot of an abbreviation ("Dr .",
// "U . S .") that no sentence opener follows.
//
//   std::deque<Piece> finals = {{" Dr"}, {"."}, {" Smith"}};
//   sentence_end_piece(finals, partials, 1);   // false: "Dr." before a name
//   finals[2].text = " The";
//   sentence_end_piece(finals, partials, 1);   // true
//
// White space is Unicode White_Space, lower-casing full Unicode lower-casing.
#pragma once

#include <cstddef>
#include <deque>
#include <span>

#include "cloud/realtime/audio_block.h"
#include "cloud/realtime/caption_state.h"

namespace tavro::cloud {

// sentence_end_piece: whether final piece `i` ends a sentence, looking at the piece after it (the next final,
// or the first partial).
bool sentence_end_piece(const std::deque<Piece>& finals, std::span<const Piece> partials, std::size_t i);

// abbreviation_dot: whether final piece `i` is the dot after an abbreviation (a title such as "dr", or a single
// letter after a dot), unless the next final piece is a sentence opener written with a capital after a blank.
bool abbreviation_dot(const std::deque<Piece>& finals, std::size_t i);

}  // namespace tavro::cloud
