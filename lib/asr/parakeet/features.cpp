/*
 * Gives callers the embedded graph without exposing the embedding header.
 */
#include "asr/parakeet/features.h"

#include "embedded/parakeet_features.h"

namespace tavro::asr {

std::span<const std::uint8_t> parakeet_features_graph() { return embedded::parakeet_features(); }

}  // namespace tavro::asr
