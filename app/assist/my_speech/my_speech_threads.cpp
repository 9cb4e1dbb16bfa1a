#include "assist/my_speech/my_speech_threads.h"

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "assist/my_speech/event_record.h"
#include "assist/my_speech/my_speech.h"
#include "assist/my_speech/wait_while.h"
#include "core/app.h"
#include "engine/controls.h"
#include "engine/models/live_warm_share.h"
#include "engine_host/host_side.h"
#include "engine_host/payloads/event_payload.h"

namespace tavro::app::assist {
namespace {

using nlohmann::json;

constexpr base::Duration kEventWait = std::chrono::milliseconds(150);

void publish(core::App& app, const MySpeechRunContext& context, const json& record) {
  my_speech_publish(app, context.state, context.takers, record);
}

// read_aloud: a finished line translated into exactly "en", without an error, for the reader when one is
// attached.
void read_aloud(const MySpeechRunContext& context, const engine::Event::Line& line) {
  if (line.error || line.untranslated || line.target.empty() || line.pair.target != "en") return;
  std::shared_ptr<core::ReadAloudReader> reader = context.reader->copy();
  if (reader) core::read_aloud_queue(*reader->shared, line.target);
}

// wait_for_meeting: false when the run was stopped while the meeting's engine was still loading.
bool wait_for_meeting(core::App& app, const MySpeechRunContext& context) {
  if (!engine_host::engine_loading_check(app)) return true;
  const engine::Event loading{engine::Event::Status{engine::SessionStatus::Loading{"translation model"}}};
  if (auto record = assist_event_record(loading)) publish(app, context, *record);
  return wait_while(
      app.clock(), *context.stop, [&app] { return engine_host::engine_loading_check(app); }, kLoadingWait);
}

}  // namespace

engine::LanguagePair other_side_pair(const core::LanguagePackSlot& slot) {
  const translate::LanguagePack pack = core::my_speech_pack(*slot);
  if (core::is_no_pack(pack)) return {.source = "ko", .target = "en"};
  return {.source = std::string(pack.source), .target = std::string(pack.target)};
}

void my_speech_engine_thread(core::App& app, const engine_host::SessionStarter& start, engine::SessionConfig config,
                             MySpeechRunContext context) {
  if (!wait_for_meeting(app, context)) return;  // the listeners keep "loading" until the next run
  // The recognizers prepared for the meeting's next start would sit in memory beside our own.
  app.state().engine.warm().warm_drop_recognizers();
  const bool follow = config.follow_other_language;
  engine::LanguagePair used = config.pack;
  Result<std::unique_ptr<engine_host::SessionHandle>> session = start(std::move(config), {});
  if (!session) {
    publish(app, context, {{"kind", "state"}, {"state", "failed"}, {"error", session.error().message}});
    return;
  }
  engine::Controls controls = (*session)->session_controls();
  while (!context.stop->load()) {
    if (const bool paused = context.paused->load(); paused != engine::controls_paused(controls)) {
      engine::controls_set_paused(controls, paused);
    }
    if (follow) {
      // Compared as the codes' bytes: a pack of the same pair is not handed over again.
      if (engine::LanguagePair latest = other_side_pair(context.pack); latest != used) {
        engine::controls_store_pack(controls, latest);
        used = std::move(latest);
      }
    }
    engine_host::SessionReceive next = (*session)->session_receive(kEventWait, app.clock());
    if (std::holds_alternative<engine_host::SessionClosed>(next)) break;
    const auto* event = std::get_if<engine::Event>(&next);
    if (event == nullptr) continue;
    if (const auto* line = std::get_if<engine::Event::Line>(&event->value)) read_aloud(context, *line);
    if (auto record = assist_event_record(*event)) publish(app, context, *record);
    if (std::holds_alternative<engine::Event::Timing>(event->value)) {
      publish(app, context, engine_host::on_engine_event(*event));
    }
  }
}

void my_speech_preview_thread(core::App& app, const std::vector<ScriptedLine>& lines, MySpeechRunContext context) {
  scripted_lines_play(app.clock(), *context.stop, lines, [&](const json& entry) { publish(app, context, entry); });
}

}  // namespace tavro::app::assist
