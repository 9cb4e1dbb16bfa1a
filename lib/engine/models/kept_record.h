// Packing a session's loaded recognizers for the warm-up share after a clean end.
#pragma once

#include <optional>

#include "engine/services/recognizer_set.h"

namespace tavro::engine {

// models_kept_record: the set as the warm-up share keeps it; none when the set has no main recognizer, in
// which case the other parts are dropped (their models released).
std::optional<KeptRecognizers> models_kept_record(RecognizerSet set);

}  // namespace tavro::engine
