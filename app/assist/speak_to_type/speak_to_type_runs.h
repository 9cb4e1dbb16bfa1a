// What a speak-to-type run is made of, injected into the worker: the run's configuration and its thread bodies,
// with the answers the worker asks of the rest of the program before a start (free graphics memory, my speech).
// The program's value is program_speak_to_type_runs ("assist/speak_to_type/program_runs.h"); tests hand in
// scripted runs.
//
//   SpeakToTypeRuns runs = program_speak_to_type_runs();
//   auto config = runs.setup(app, settings);   // its error text is shown with "models-missing"
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "base/error.h"
#include "core/records/guarded.h"
#include "core/state/speak_to_type_handle.h"
#include "engine/controls.h"
#include "engine/models/placement.h"
#include "engine/session_config.h"
#include "settings/record.h"

namespace tavro::app::core {
class App;
}  // namespace tavro::app::core

namespace tavro::app::assist {

// SpeakToTypeRun: what a run's thread gets: its stop flag (raised by the worker), its Controls slot (filled by the
// run's thread once its session started, emptied before the run ends; the worker reads a clone), a sender of the
// worker's channel, its generation (in its SessionEnded), and the tone its translations start in.
struct SpeakToTypeRun {
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<core::Guarded<std::optional<engine::Controls>>> controls =
      std::make_shared<core::Guarded<std::optional<engine::Controls>>>();
  core::SpeakToTypeSender sender;
  std::uint64_t generation = 0;
  bool polite = true;
};

struct SpeakToTypeRuns {
  // setup: the run's session configuration under `settings` (speak_to_type_translation_setup), or the error
  // whose message a failed start shows beside missing_models_code.
  std::function<Result<engine::SessionConfig>(core::App&, const settings::Settings&)> setup;
  // engine_thread: a live run's body (speak_to_type_engine_thread), on a thread of its own: EngineRecord
  // messages while it runs, SessionEnded with its generation last.
  std::function<void(core::App&, engine::SessionConfig, SpeakToTypeRun)> engine_thread;
  // preview_thread: the run of preview mode (speak_to_type_preview_thread): no configuration, no checks.
  std::function<void(core::App&, SpeakToTypeRun)> preview_thread;
  // memory_fit: whether the run's models fit beside what runs already (engine::model_memory_fit).
  std::function<engine::MemoryFit(core::App&, const engine::SessionConfig&)> memory_fit;
  // my_speech_running: whether a my-speech run is going and has not failed.
  std::function<bool(core::App&)> my_speech_running;
};

}  // namespace tavro::app::assist
