// A session's loaded recognizers, as model loading (recognizer placement) hands them to the session loop and
// as the warm-up share keeps them between sessions. Placement owns how the set is made; the start-up only
// sets the main recognizer's language at a clean end and packs the set for the warm-up share.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "asr/recognizer.h"
#include "runtime/accelerator.h"

namespace tavro::engine {

// RecognizerSet: the main recognizer (the set's first part) and the others loaded beside it (fallbacks, check
// recognizers), with the terms the main recognizer was given (set_terms): a set that replaces this one hands
// them to its own main recognizer. Dropping a part releases its models.
struct RecognizerSet {
  std::vector<std::string> terms;
  std::unique_ptr<asr::Recognizer> main;
  std::vector<std::unique_ptr<asr::Recognizer>> others;
  std::optional<runtime::Accelerator> accelerator;  // where recognition ended up
};

// KeptRecognizers: a set packed for the warm-up share; it always has its main recognizer.
struct KeptRecognizers {
  std::unique_ptr<asr::Recognizer> main;
  std::vector<std::unique_ptr<asr::Recognizer>> others;
  std::optional<runtime::Accelerator> accelerator;
};

}  // namespace tavro::engine
