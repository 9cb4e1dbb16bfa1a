#include "core/lifecycle/exit_steps.h"

#include <chrono>

#include "base/log.h"
#include "cloud/boost_routes_fetch.h"
#include "core/account_steps.h"
#include "core/app.h"
#include "core/assist_hooks.h"
#include "core/assist_steps.h"
#include "core/caption_window/app_bar.h"
#include "core/ducking/ducking.h"
#include "core/engine_slot/watch_slot.h"
#include "core/health_hooks.h"
#include "core/health_steps.h"
#include "core/lifecycle/share_folder.h"
#include "core/records/closing_threads.h"
#include "core/sharing_hooks.h"
#include "core/sharing_steps.h"
#include "core/viewing_steps.h"
#include "engine/threads/engine_thread.h"
#include "llama/alive.h"
#include "translate/in_process/in_process.h"

namespace tavro::app::core {
namespace {

void warm_discard(App& app) {
  if (app.state_registered()) app.state().engine.warm().warm_discard();
}

}  // namespace

std::vector<ExitStep> exit_steps() {
  return {
      {"nearby", nearby_stop},
      {"phones", phones_server_stop},
      // The link to another computer's meeting: left (its "leave" sent) before the engine it paused goes.
      {"connection",
       [](App& app) {
         connection_meeting_end(app);
         if (app.state_registered()) app.records().connection.stops.close();
       }},
      {"watch",
       [](App& app) {
         if (app.state_registered()) watch_stop(app);
       }},
      {"shortcuts",
       [](App& app) {
         if (app.state_registered()) app.state().shortcuts.release_all();
       }},
      {"changes", [](App& app) { app.records().changes.close(); }},
      {"installs",
       [](App& app) {
         if (app.state_registered()) app.state().install_threads.close();
       }},
      {"account", account_stop},
      {"warm-discard", warm_discard},
      {"restarts",
       [](App& app) {
         if (app.state_registered()) app.state().restart_threads.close();
       }},
      // A media file being captioned: its run cancelled and joined before the engine's threads are waited for.
      {"file-captions", file_captions_close},
      {"engine", engine_end_within},
      // The session's end hands its models to the warm-up, whose keeping thread runs until its deadline: dropped
      // before the engine's threads are waited for, or the wait would last the whole keeping.
      {"warm-discard-again", warm_discard},
      {"engine-threads",
       [](App&) {
         // Real time: the threads' own waits (a model's load, a cloud call) are not on the App's clock.
         if (engine::loose_threads_close_within(std::chrono::seconds(5)) > 0) {
           base::log_line("tavro", "an engine thread was still running 5 seconds after the engine stopped");
         }
       }},
      {"route-fetches", [](App&) { cloud::boost_routes_fetches().close(); }},
      {"assist", assist_stop},
      {"ducking", ducker_restore},
      {"app-bar", [](App&) { app_bar_remove(); }},
      {"share-folder", [](App& app) { share_folder_delete(app.folders()); }},
      {"in-process-model",
       [](App&) {
         if (translate::in_process_workers_close_within(std::chrono::seconds(5)) > 0) {
           base::log_line("translation", "a translation inside the app was still running when Tavro quit");
         }
         if (!llama::in_process_wait_idle(std::chrono::seconds(5))) {
           base::log_line("translation", "the model inside the app was still held when Tavro quit");
         }
       }},
      {"run-markers", run_markers_delete},
  };
}

void exit_steps_run(App& app, const std::vector<ExitStep>& steps) {
  for (const auto& step : steps) {
    try {
      step.run(app);
    } catch (...) {
      // Each step's failure is its own; the clean-up goes on.
    }
  }
}

void on_exit(App& app) {
  // The update's installer asks for the clean-up before the program quits, and the quit asks again.
  if (app.records().exit_steps_ran.exchange(true)) return;
  exit_steps_run(app, exit_steps());
}

void engine_end_within(App& app) {
  if (!app.state_registered()) return;
  if (!app.state().engine.engine_stop_within(std::chrono::seconds(10), app.clock())) {
    base::log_line("tavro", "the engine did not stop within 10 seconds: the program ends at once");
  }
}

}  // namespace tavro::app::core
