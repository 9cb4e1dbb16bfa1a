// Restarting the translation engine from the translation worker: at most one restart thread
// ("tavro-translate-restart") per session, started detached, reporting its outcome on a channel the worker
// keeps in its RestartSlot and reads when it is ready to.
//
//   RestartSlot restart;
//   spawn_translate_restart(restart, translator, "translation server: exited with signal 9", events, handles);
//   ...
//   if (restart.running) {
//     if (auto outcome = restart.running->try_recv()) { restart.running.reset(); install_or_report(*outcome); }
//   }
//
// The slot is the worker's and is used on its thread only; the job is the restart thread's.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/channel.h"
#include "base/clock.h"
#include "base/error.h"
#include "engine/event.h"
#include "engine/services/model_hold.h"
#include "engine/services/translation_models.h"
#include "engine/shared_values.h"
#include "engine/threads/engine_thread.h"
#include "engine/translation_restart/translation_restart.h"
#include "translate/model.h"
#include "translate/translator.h"

namespace tavro::engine {

// RestartFailure: a failure the worker keeps (a restart that failed, or a restart thread that could not be
// started): its text, when, and its kind, which says whether another restart may cure it.
struct RestartFailure {
  std::string error;
  base::SteadyTime at{};
  ErrorKind kind = ErrorKind::Unavailable;

  friend bool operator==(const RestartFailure&, const RestartFailure&) = default;
};

// RestartSlot: the worker's restart state. Running while `running` holds the receiving end of a restart
// thread's result channel; idle otherwise.
struct RestartSlot {
  std::optional<base::Receiver<EngineLoad>> running;
  std::optional<RestartFailure> last_failure;
  std::uint32_t unanswered = 0;  // requests that went unanswered since the last restart
};

// RestartWarmUp: sends the probe request to a freshly started engine and waits for its answer (the answer
// itself does not matter: the request makes the model load).
using RestartWarmUp =
    std::function<void(const RunningModelRef& engine, std::span<const translate::ChatMessage> request)>;

// RestartHandles: the worker's shared handles, of which each restart takes new references.
struct RestartHandles {
  std::shared_ptr<ThreadStarter> threads = system_thread_starter();
  std::shared_ptr<TranslationModels> translation;
  std::shared_ptr<TranslationModelHold> slot;  // the session's model hold: a restarted engine is kept there
  SharedFlag stop;                             // the session's stop flag
  EngineGetter get;                            // starts or joins the engine of the session's configuration
  RestartWarmUp warm_up;                       // may be empty: no probe request
  base::Clock* clock = &base::system_clock();  // times the waits between attempts; outlives every restart
};

// RestartJob: what one restart thread owns.
struct RestartJob {
  RestartHandles handles;
  std::vector<translate::ChatMessage> probe;  // the warm-up request built for the session's translator
  std::string reason;                         // why the engine is restarted: the first failure
  base::Sender<EngineLoad> results;
};

// translate_restart_thread_body: translation_engine_restart with the job's handles, then the outcome on
// `results`. When the worker is gone the outcome is released instead: a loaded engine leaves the session's
// slot again.
void translate_restart_thread_body(RestartJob job);

// spawn_translate_restart: nothing while a restart runs. Otherwise sends "translation-restarting" with
// `reason`, turns the translator's route table's first switch on (when it has one: the cloud may take the
// lines meanwhile), resets the unanswered count and starts the restart thread, detached; the slot then runs
// with its result channel. A thread the system refuses sends "translation-unavailable" with the system's
// error text, which the slot keeps with the current instant as its last failure; the slot stays idle.
void spawn_translate_restart(RestartSlot& slot, const translate::Translator& translator, std::string_view reason,
                             base::Sender<Event>& events, const RestartHandles& handles);

}  // namespace tavro::engine
