/*
 * Turns a status into its word and its sentence through two switches over the same enumerators,
 * and builds an InProcessReason whose text is a copy of that sentence. display() looks the word up
 * from the status at each call but takes the sentence from the stored text, so replacing text
 * changes what follows the colon and not the word before it.
 */
#include "translate/config/engine_status.h"

namespace tavro::translate {

std::string_view engine_status_word(EngineStatus status) {
  switch (status) {
    case EngineStatus::NotBuilt: return "not-built";
    case EngineStatus::CannotLoad: return "cannot-load";
    case EngineStatus::GpuChosen: return "gpu-chosen";
    case EngineStatus::InAppOff: return "in-app-off";
    case EngineStatus::TavroModel: return "tavro-model";
    case EngineStatus::StoppedAnswering: return "stopped-answering";
    case EngineStatus::CrashedLastTime: return "crashed-last-time";
  }
  // Reached only by a number outside the enumerators, such as one cast from a stray byte; it reads
  // as NotBuilt here and in engine_status_text.
  return "not-built";
}

std::string_view engine_status_text(EngineStatus status) {
  switch (status) {
    case EngineStatus::NotBuilt: return "this build cannot translate in its own process";
    case EngineStatus::CannotLoad: return "translation in this process failed";
    case EngineStatus::GpuChosen: return "a GPU chosen by name needs the separate server";
    case EngineStatus::InAppOff: return "translation in this process is turned off";
    case EngineStatus::TavroModel: return "the Tavro model could not be loaded";
    case EngineStatus::StoppedAnswering: return "translation in this process stopped answering";
    case EngineStatus::CrashedLastTime: return "the previous run ended inside translation in this process";
  }
  return "this build cannot translate in its own process";
}

std::string InProcessReason::display() const { return std::string(engine_status_word(status)) + ": " + text; }

InProcessReason in_process_reason(EngineStatus status, bool memory_model_configured) {
  return {std::string(engine_status_text(status)), memory_model_configured, status};
}

}  // namespace tavro::translate
