/*
 * Loads the model, then hands the session to a new stream; TAVRO_TRY returns early with the error
 * of either step.
 */
#include "separate/separator.h"

#include <utility>

#include "separate/model.h"

namespace tavro::separate {

SeparateResult<VoiceSeparator> separator_new(const std::filesystem::path& folder) {
  auto session = TAVRO_TRY(separation_model_load(folder));
  auto stream = TAVRO_TRY(separation_stream_new(std::move(session), kLayout));
  return VoiceSeparator{.stream = std::move(stream)};
}

}  // namespace tavro::separate
