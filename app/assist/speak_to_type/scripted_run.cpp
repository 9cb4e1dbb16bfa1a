#include "assist/speak_to_type/scripted_run.h"

#include <algorithm>
#include <chrono>

#include "assist/scripted_lines.h"
#include "engine_host/payloads/event_payload.h"
#include "engine_host/scripted/scripted_session.h"

namespace tavro::app::assist {
namespace {

constexpr base::Duration kStopLook = std::chrono::milliseconds(50);

void send_record(SpeakToTypeRun& run, nlohmann::json record) {
  (void)run.sender.send({core::SpeakToTypeMessage::EngineRecord{std::move(record), run.generation}});
}

}  // namespace

std::optional<std::filesystem::path> assist_session_path(const base::EnvLookup& env) {
  if (!env) return std::nullopt;
  auto value = env("TAVRO_TEST_ASSIST_SESSION");
  if (!value || value->empty()) return std::nullopt;
  return std::filesystem::path(*value);
}

void scripted_events(base::Clock& clock, const std::filesystem::path& path, const std::atomic<bool>& stop,
                     const std::function<void(const engine::Event&)>& on_event,
                     const std::function<void(const std::string&)>& on_error) {
  Result<std::vector<engine_host::ScriptStep>> steps = [&]() -> Result<std::vector<engine_host::ScriptStep>> {
    auto text = base::read_file(path, engine_host::kScriptMaxBytes);
    if (!text) return fail(ErrorKind::InvalidInput, "test session: " + text.error().message);
    return engine_host::script_parse(*text);
  }();
  if (!steps) {
    on_error(steps.error().message);
  } else {
    const base::SteadyTime start = clock.now();
    for (const engine_host::ScriptStep& step : *steps) {
      if (step.kind != engine_host::ScriptStep::Kind::Event || !step.event) continue;
      if (!wait_or_stop(clock, start + std::chrono::milliseconds(step.at_ms), stop)) break;
      on_event(*step.event);
    }
  }
  while (!stop.load()) clock.sleep_until(clock.now() + kStopLook);
}

void scripted_run(base::Clock& clock, const std::filesystem::path& path, SpeakToTypeRun& run) {
  scripted_events(
      clock, path, *run.stop,
      [&run](const engine::Event& event) { send_record(run, engine_host::on_engine_event(event)); },
      [&run](const std::string& error) {
        send_record(run, {{"kind", "state"}, {"state", "failed"}, {"error", error}});
      });
  (void)run.sender.send({core::SpeakToTypeMessage::SessionEnded{run.generation}});
}

}  // namespace tavro::app::assist
