#include "engine/models/kept_record.h"

#include <utility>

namespace tavro::engine {

std::optional<KeptRecognizers> models_kept_record(RecognizerSet set) {
  if (!set.main) return std::nullopt;  // `set` and its other parts go here
  return KeptRecognizers{std::move(set.main), std::move(set.others), set.accelerator};
}

}  // namespace tavro::engine
