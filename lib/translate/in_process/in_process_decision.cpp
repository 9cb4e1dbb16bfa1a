/*
 * Picks the place by a chain of early returns, so the order of the tests is itself the rule and
 * moving one changes results. It reads only its two arguments.
 */
#include "translate/in_process/in_process_decision.h"

namespace tavro::translate {

InProcessDecision in_process_decision(const EngineConfig& config, const OpenerState& opener) {
  using Where = InProcessDecision::Where;
  const bool in_memory = config.memory_model.has_value();
  auto server_because = [&](EngineStatus status) {
    return InProcessDecision{Where::Server, in_process_reason(status, in_memory)};
  };

  if (config.in_process_only) {
    if (opener.installed && !opener.recorded) return {Where::InProcess, std::nullopt};
    return {Where::CannotRun, std::nullopt};
  }
  if (config.adapter_path) return {Where::Server, std::nullopt};
  if (config.in_process_wanted) {
    // Tested before the recorded status: with both a device and CrashedLastTime, the reason given
    // is GpuChosen.
    if (config.device_name) return server_because(EngineStatus::GpuChosen);
    if (opener.recorded) return server_because(*opener.recorded);
    if (opener.installed) return {Where::InProcess, std::nullopt};
    return server_because(EngineStatus::NotBuilt);
  }
  if (in_memory) return server_because(EngineStatus::InAppOff);
  return {Where::Server, std::nullopt};
}

}  // namespace tavro::translate
