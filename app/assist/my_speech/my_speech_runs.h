// What a run of the user's own speech is made of, injected into my speech: the run's configuration, the
// bodies of the real run and of the preview, the memory question and the read-aloud reader's start. The
// program's value is program_my_speech_runs ("assist/my_speech/program_my_speech.h"); tests hand in fakes.
//
//   MySpeechRuns runs = program_my_speech_runs();
//   Result<engine::SessionConfig> config = runs.setup(app, settings);   // missing models: its error
#pragma once

#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "core/state/my_speech.h"
#include "engine/models/placement.h"
#include "engine/session_config.h"
#include "settings/record.h"

namespace tavro::app::core {
class App;
}  // namespace tavro::app::core

namespace tavro::app::assist {

// MySpeechRunContext: what a run's body gets: its stop flag (looked at every 150 ms at most, 50 ms in the
// preview) and MySpeech's shared slots it reads and publishes into.
struct MySpeechRunContext {
  std::shared_ptr<std::atomic<bool>> stop;
  core::JsonSlot state;
  core::TakerSet takers;
  std::shared_ptr<std::atomic<bool>> paused;
  core::LanguagePackSlot pack;
  core::ReaderSlot reader;
};

// VoiceReport: where a reader sends its {"kind": "voice", ...} records (my_speech_voice_report).
using VoiceReport = std::function<void(const nlohmann::json& record)>;

struct MySpeechRuns {
  // setup: the run's session configuration under `settings`, or the error of the model it misses.
  std::function<Result<engine::SessionConfig>(core::App&, const settings::Settings&)> setup;
  // run_thread: a real run's body, on the run's thread: it publishes its records with my_speech_publish.
  std::function<void(core::App&, engine::SessionConfig, MySpeechRunContext)> run_thread;
  // preview_thread: the preview's body: the scripted own lines, no configuration.
  std::function<void(core::App&, MySpeechRunContext)> preview_thread;
  // memory_fit: whether a session's models fit beside what runs (engine::model_memory_fit).
  std::function<engine::MemoryFit(core::App&, const engine::SessionConfig&)> memory_fit;
  // reader_start: the read-aloud reader under `settings`, reporting through `report`; its error's message is
  // the code a "voice" record reports ("same-device": the reading output is the microphone's device).
  std::function<Result<std::shared_ptr<core::ReadAloudReader>>(core::App&, const settings::Settings&, VoiceReport)>
      reader_start;
};

}  // namespace tavro::app::assist
