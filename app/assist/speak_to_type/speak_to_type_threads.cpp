#include "assist/speak_to_type/speak_to_type_threads.h"

#include <chrono>
#include <memory>
#include <utility>
#include <variant>

#include "assist/my_speech/event_record.h"

namespace tavro::app::assist {
namespace {

constexpr base::Duration kEventWait = std::chrono::milliseconds(100);

void send_record(SpeakToTypeRun& run, nlohmann::json record) {
  (void)run.sender.send({core::SpeakToTypeMessage::EngineRecord{std::move(record), run.generation}});
}

void send_end(SpeakToTypeRun& run) { (void)run.sender.send({core::SpeakToTypeMessage::SessionEnded{run.generation}}); }

}  // namespace

void speak_to_type_engine_thread(base::Clock& clock, const engine_host::SessionStarter& start,
                                 engine::SessionConfig config, SpeakToTypeRun run) {
  config.polite = run.polite;
  Result<std::unique_ptr<engine_host::SessionHandle>> session = start(std::move(config), {});
  if (!session) {
    send_record(run, {{"kind", "state"}, {"state", "failed"}, {"error", session.error().message}});
    send_end(run);
    return;
  }
  run.controls->replace((*session)->session_controls());
  while (!run.stop->load()) {
    engine_host::SessionReceive next = (*session)->session_receive(kEventWait, clock);
    if (std::holds_alternative<engine_host::SessionClosed>(next)) break;
    if (const auto* event = std::get_if<engine::Event>(&next)) {
      if (auto record = assist_event_record(*event)) send_record(run, std::move(*record));
    }
  }
  // The worker must not steer a session that is going: the slot empties before it ends.
  (void)run.controls->take();
  session->reset();
  send_end(run);
}

void speak_to_type_preview_thread(base::Clock& clock, const std::vector<ScriptedLine>& lines, SpeakToTypeRun run) {
  scripted_lines_play(clock, *run.stop, lines, [&run](const nlohmann::json& entry) { send_record(run, entry); });
  send_end(run);
}

}  // namespace tavro::app::assist
