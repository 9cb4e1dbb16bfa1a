#include "core/assist_steps.h"

#include "core/app.h"

namespace tavro::app::core {

void assist_stop(App& app) {
  if (const auto& hook = app.assist_hooks().stop) hook(app);
}

void assist_give_way(App& app, const engine::SessionConfig& config) {
  if (const auto& hook = app.assist_hooks().give_way) hook(app, config);
}

void my_speech_end(App& app, std::string_view label) {
  if (const auto& hook = app.assist_hooks().my_speech_end) hook(app, label);
}

void own_voice_record_cancel(App& app) {
  if (const auto& hook = app.assist_hooks().own_voice_record_cancel) return hook(app);
  (void)app.state().assist.my_voice_recording.take();  // dropped here, after the lock
}

void own_voice_check(App& app) {
  if (const auto& hook = app.assist_hooks().own_voice_check) hook(app);
}

void my_speech_meeting_check(App& app, bool on) {
  if (const auto& hook = app.assist_hooks().my_speech_meeting_check) hook(app, on);
}

std::string camera_support_word(const App& app) {
  const auto& support = app.assist_hooks().camera_support;
  return support ? support(app) : std::string("unsupported");
}

void camera_stop(App& app) {
  if (const auto& hook = app.assist_hooks().camera_stop) hook(app);
}

}  // namespace tavro::app::core
