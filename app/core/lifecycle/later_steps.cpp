#include "core/lifecycle/later_steps.h"

#include <chrono>

#include "base/log.h"
#include "core/app.h"

namespace tavro::app::core {

void ended_sample_prepare(App& app) {
  if (const auto& hook = app.meeting_hooks().ended_sample) hook(app);
}
void meeting_housekeeping(App& app) {
  if (const auto& hook = app.meeting_hooks().housekeeping) hook(app);
}
void notes_saving_announce(App& app) {
  if (const auto& hook = app.meeting_hooks().saving_announce) hook(app);
}
void notes_record_reset(App& app) {
  if (const auto& hook = app.meeting_hooks().record_reset) hook(app);
}
void setup_flow_start_checks(App&) {}
void start_session(App& app) {
  if (app.start_listening()) app.start_listening()(app);
}

void engine_end_within(App& app) {
  if (!app.state_registered()) return;
  if (!app.state().engine.engine_stop_within(std::chrono::seconds(10), app.clock())) {
    base::log_line("tavro", "the engine did not stop within 10 seconds: the program ends at once");
  }
}

}  // namespace tavro::app::core
