#include "os/health_hooks.h"

#include "core/app.h"
#include "core/lifecycle/folder_of.h"
#include "core/product.h"
#include "core/windows/window_tasks.h"
#include "os/crash/crash_panic.h"
#include "os/crash/crash_records.h"
#include "os/report/recent_events_log.h"
#include "os/running/running_marker.h"
#include "os/usage/usage_hooks.h"

namespace tavro::app::os {

core::HealthHooks program_health_hooks() {
  CrashRecords& crashes = program_crash_records([] { program_usage_records()->usage_count_crash(); });
  RunningMarker& marker = program_running_marker();
  return {
      .markers_read =
          [&marker](core::App& app, bool preview) {
            const std::filesystem::path folder = core::state_folder(app.env(), app.folders());
            if (!preview) marker.running_marker_check(folder);
            crash_setup(folder, core::kVersionText);
          },
      .crash_check = [&crashes](core::App&, bool in_app_marker) { return crashes.crash_start_check(in_app_marker); },
      .crash_offer =
          [&crashes](core::App& app) {
            crashes.crash_wanted_set();
            core::crash_window_task(app);
          },
      .markers_delete =
          [&crashes, &marker](core::App&) {
            marker.running_marker_remove();
            crashes.run_file_remove();
          },
      .event_record =
          [](core::App& app, const nlohmann::json& payload) {
            recent_event_record(app.state().recent_events, payload, app.clock());
          },
      .event_note =
          [&crashes](core::App& app, const nlohmann::json& payload) {
            crashes.crash_note_event(payload, app.state().recent_events, app.clock());
          },
      .marker_write = [&marker](std::uint8_t mode) { return marker.running_marker_write(mode); },
      .marker_end = [&marker](std::uint64_t session) { marker.running_marker_end(session); },
  };
}

}  // namespace tavro::app::os
