// Where translation runs, and why not in this process: the status words of in-process translation and the
// reason a model runs in the separate server instead.
//
//   InProcessReason why = in_process_reason(EngineStatus::GpuChosen, false);
//   log_line("translate", why.display());   // "gpu-chosen: a GPU chosen by name needs the separate server"
//
// Plain values; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavro::translate {

// EngineStatus: the state of translation in this process, stored as its number. At most one of
// StoppedAnswering and CrashedLastTime is recorded for a run; every word also classifies an InProcessReason.
enum class EngineStatus : std::uint8_t {
  NotBuilt = 0,          // "not-built"
  CannotLoad = 1,        // "cannot-load"
  GpuChosen = 2,         // "gpu-chosen"
  InAppOff = 3,          // "in-app-off"
  TavroModel = 4,        // "tavro-model"
  StoppedAnswering = 5,  // "stopped-answering"
  CrashedLastTime = 6,   // "crashed-last-time"
};

// engine_status_word: the status as its lower-case hyphenated word, e.g. "gpu-chosen".
std::string_view engine_status_word(EngineStatus status);

// engine_status_text: the fixed sentence of a status, e.g. "a GPU chosen by name needs the separate server".
std::string_view engine_status_text(EngineStatus status);

// InProcessReason: why the model does not run in this process.
struct InProcessReason {
  std::string text;                      // what went wrong, for the user
  bool memory_model_configured = false;  // the configuration holds a model in memory
  EngineStatus status = EngineStatus::NotBuilt;

  // display: the status word, ": " and the text, e.g. "in-app-off: translation in this process is turned off".
  std::string display() const;

  friend bool operator==(const InProcessReason&, const InProcessReason&) = default;
};

// in_process_reason: the reason of `status` with its fixed sentence (engine_status_text).
InProcessReason in_process_reason(EngineStatus status, bool memory_model_configured);

}  // namespace tavro::translate
