// HealthHooks: what the start-up and the exit ask of the program's records of its own health
// (app/os: the running marker, the crash records, the recent events log), which sit above them. app/os fills
// the record (os::program_health_hooks) and app/main.cpp hands it to the App; an empty hook does nothing (or
// answers "nothing waits").
//
//   run_markers_read(app);                      // start-up, early: the marker read, the crash records set up
//   const bool waits = crash_start_check(app, in_app_marker);   // after the in-process marker was looked for
//   if (waits && setup_done && !preview) earlier_crash_offer(app);
//   run_markers_delete(app);                    // the exit: a clean end leaves no marker and no run file
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

namespace tavro::app::core {

class App;

struct HealthHooks {
  // markers_read: the running marker's check of the records folder (not in preview mode: then no marker
  // file is touched) and the crash records' set-up with the program's version.
  std::function<void(App&, bool preview)> markers_read;
  // crash_check: the run files of earlier runs turned into a report (in-app-translation when the in-process
  // model's marker was found), this run's run file written; whether a report waits.
  std::function<bool(App&, bool in_app_marker)> crash_check;
  // crash_offer: the settings window opens on the waiting report.
  std::function<void(App&)> crash_offer;
  // markers_delete: this run's marker and run file go.
  std::function<void(App&)> markers_delete;
};

}  // namespace tavro::app::core
