// AssistState: the member `assist` of AppState: speak-to-type's handle, and the threads that let go of the
// sessions it dropped without waiting for them (worker_stop_detached). My speech keeps its records elsewhere.
#pragma once

#include "core/state/closing_threads.h"
#include "core/state/speak_to_type_handle.h"

namespace tavro::app::core {

struct AssistState {
  SpeakToTypeHandle speak_to_type;
  // releases: the ends of dropped sessions; closed (joined) at exit after the worker.
  ClosingThreads releases;
};

}  // namespace tavro::app::core
