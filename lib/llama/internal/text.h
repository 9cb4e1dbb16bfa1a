// Text steps of the generator: the cut of a growing answer that can be streamed.
#pragma once

#include <cstddef>
#include <string_view>

namespace tavro::llama::internal {

// streamable_end: how far the answer bytes `bytes`, already handed over up to `from` (a character
// boundary), can be handed over now: everything but a trailing incomplete character, which waits for its
// remaining bytes. Invalid bytes that no later byte can complete do not hold the stream back.
std::size_t streamable_end(std::string_view bytes, std::size_t from);

}  // namespace tavro::llama::internal
