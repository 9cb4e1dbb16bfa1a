// Cutting a phoneme string into the pieces the voice model reads in one run: at most 510 symbols each, so that
// with the two padding zeros a run holds 512 ids.
//
//   auto chunks = phoneme_chunks(phonemes);   // scalars; trimmed, none empty
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::speech {

inline constexpr std::size_t kChunkMaxSymbols = 510;

// phoneme_chunks: `phonemes` (UTF-8; invalid bytes count as U+FFFD) cut into chunks of at most 510 scalars.
// While more than 510 remain, the piece ends after the last sentence mark (. ! ? …) of the first 510, else the
// last clause mark (, : ; —), else the last space, else after exactly 510. Each piece and the rest are trimmed
// of white space; empty ones are dropped.
std::vector<std::u32string> phoneme_chunks(std::string_view phonemes);

}  // namespace tavro::speech
