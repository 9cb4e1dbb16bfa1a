// How Boost turns the cloud's pieces of one stretch into the session loop's words: the language the cloud heard
// most, and timed words on the stretch's own clock. The pieces are outside input: a piece may lack a language
// or a span, carry an empty text, or lie partly outside the stretch; none of that stops recognition.
//
//   auto pieces = cloud::soniox_words(realtime, position, position + n, !partial);
//   heard = cloud_language_vote(*pieces);                  // "en" for 5 English letters against 3 Korean
//   words = cloud_stretch_words(*pieces, position, n);     // starts in seconds from `position`
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "asr/recognizer.h"
#include "cloud/realtime/audio_block.h"
#include "cloud/realtime/caption_state.h"

namespace tavro::engine {

// cloud_language_vote: the base code whose pieces hold the most letters and digits; a later code wins a tie, a
// code with none cannot win, and pieces without a language do not vote. None when no code wins.
std::optional<std::string> cloud_language_vote(std::span<const cloud::Piece> pieces);

// cloud_stretch_words: the words of the stretch of `samples` samples starting at session position `position`,
// without confidences. A piece with a span starts at its span's start, clamped into the stretch and never
// before the start given last; the result's first word gets a leading space when it has none. A piece without
// a span spreads its words evenly up to 0.6 s before its `at` (clamped the same way); its first word joins the
// word before unless its text begins with white space or nothing came before it.
std::vector<asr::TimedWord> cloud_stretch_words(std::span<const cloud::Piece> pieces, std::uint64_t position,
                                                std::uint64_t samples);

// cloud_pieces_text: the pieces' texts joined: a piece without a span and without a leading blank is set apart
// from what came before by one space; trimmed of white space.
std::string cloud_pieces_text(std::span<const cloud::Piece> pieces);

}  // namespace tavro::engine
