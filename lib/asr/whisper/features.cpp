/*
 * Chooses between two built-in feature graphs: exactly 128 selects the larger, other counts the
 * smaller.
 */
#include "asr/whisper/features.h"

#include "embedded/whisper_features_128.h"
#include "embedded/whisper_features_80.h"

namespace tavro::asr {

std::span<const std::uint8_t> whisper_features_graph(std::size_t mels) {
  return mels == 128 ? embedded::whisper_features_128() : embedded::whisper_features_80();
}

}  // namespace tavro::asr
