#include "engine/translation_restart/restart_slot.h"

#include <utility>

#include "engine/threads/thread_names.h"
#include "engine/translation_restart/speed_probe.h"
#include "engine/translation_restart/translation_health.h"
#include "translate/cloud_translator.h"

namespace tavro::engine {

void translate_restart_thread_body(RestartJob job) {
  RestartHandles& handles = job.handles;
  std::function<void(const RunningModelRef&)> warm_up;
  if (handles.warm_up) {
    warm_up = [&handles, &job](const RunningModelRef& engine) { handles.warm_up(engine, job.probe); };
  }
  EngineLoad outcome = translation_engine_restart(handles.get, *handles.translation, *handles.slot, job.reason,
                                                  handles.stop, *handles.clock, warm_up);
  RunningModelRef loaded;
  if (const auto* engine = std::get_if<EngineLoad::Loaded>(&outcome.result)) loaded = engine->engine;
  if (job.results.send(std::move(outcome))) return;
  // Nobody will install the engine: the session's slot must not keep it alive for nothing.
  if (loaded && handles.slot->current() == loaded) model_hold_release(*handles.slot, *handles.translation);
}

void spawn_translate_restart(RestartSlot& slot, const translate::Translator& translator, std::string_view reason,
                             base::Sender<Event>& events, const RestartHandles& handles) {
  if (slot.running) return;
  (void)events.send(notice_event(Notice{Notice::TranslationRestarting{.reason = std::string(reason)}}));
  if (translator.backend().routes) translate::boost_routes_flag_on(*translator.backend().routes);
  slot.unanswered = 0;

  auto [results, receiver] = base::unbounded_channel<EngineLoad>();
  RestartJob job{.handles = handles,
                 .probe = warm_up_request(translator),
                 .reason = std::string(reason),
                 .results = std::move(results)};
  job.handles.threads.reset();  // the job starts no threads of its own
  auto started = start_thread_let_run(*handles.threads, kTranslateRestartThread, [job = std::move(job)]() mutable {
    translate_restart_thread_body(std::move(job));
  });
  if (!started) {
    std::string error = started.error().error.message;
    (void)events.send(notice_event(Notice{Notice::TranslationUnavailable{.error = error}}));
    slot.last_failure =
        RestartFailure{.error = std::move(error), .at = handles.clock->now(), .kind = started.error().error.kind};
    return;
  }
  restart_begun(slot, std::move(receiver));
}

}  // namespace tavro::engine
