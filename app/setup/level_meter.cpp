#include "setup/level_meter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <utility>

#include "audio/capture.h"
#include "audio/level.h"
#include "base/log.h"
#include "base/stop_flag.h"
#include "base/text.h"
#include "base/thread.h"
#include "core/app.h"
#include "setup/level_job.h"

namespace tavro::app::setup {

namespace {

constexpr auto kReportEvery = std::chrono::milliseconds(50);
constexpr auto kLongestWait = std::chrono::milliseconds(100);

void level_meter_run(core::App& app, LevelCapture capture, const std::shared_ptr<base::StopFlag>& stop,
                     LevelCaptureControl& control, std::shared_ptr<platform::AudioSystem> audio) {
  base::Clock& clock = app.clock();
  audio::CaptureConfig config;
  config.device_name = std::move(capture.device);
  config.pc_sound = !capture.microphone;
  auto running = audio::capture_start(std::move(config), {.audio = std::move(audio), .clock = &clock});
  if (!running) {
    (void)app.emitter().emit_all("level", level_error_json());
    return;
  }
  {
    std::lock_guard lock(control.mutex);
    if (stop->load()) return;
    control.control = running->control;
  }
  double peak = 0.0;
  auto noted = clock.now();
  while (!stop->load()) {
    // This system's capture asks no permission question: its notices (opened, reopening, an application's
    // sound) mean nothing to the meter and are taken only so that they do not pile up.
    while (running->status.try_recv()) {
    }
    auto block = running->frames.recv_for(kLongestWait, clock);
    if (block) {
      peak = level_peak_raise(peak, *block);
    } else if (block.error() == base::RecvError::Closed) {
      break;
    }
    if (clock.now() - noted < kReportEvery) continue;
    (void)app.emitter().emit_all("level", {{"level", level_value(peak)}});
    peak = 0.0;
    noted = clock.now();
  }
}

}  // namespace

LevelCapture level_capture_for(std::string_view source, std::string_view device) {
  LevelCapture capture{.microphone = source == "mic"};
  if (!base::trim(device).empty()) capture.device = std::string(device);
  return capture;
}

double level_peak_raise(double peak, std::span<const float> block) {
  const double loudness = audio::rms(block);
  return std::isnan(loudness) ? peak : std::max(peak, loudness);
}

double level_value(double rms) {
  const double db = 20.0 * std::log10(std::max(rms, 0.000001));
  return std::clamp((db + 50.0) / 50.0, 0.0, 1.0);
}

nlohmann::json level_error_json() { return {{"level", 0u}, {"error", true}}; }

nlohmann::json level_permission_json(std::string_view permission, bool denied) {
  return {{"level", 0u}, {"permission", permission}, {"denied", denied}};
}

void level_meter_stop(core::AppState& state) { level_job(state).take(); }

void level_meter_start(core::App& app, std::string_view source, std::string_view device,
                       std::shared_ptr<platform::AudioSystem> audio) {
  core::AppState& state = app.state();
  level_meter_stop(state);
  auto stop = std::make_shared<base::StopFlag>(false);
  auto control = std::make_shared<LevelCaptureControl>();
  auto thread = base::spawn_thread(
      {.name = std::string(kLevelMeterThread)},
      [&app, capture = level_capture_for(source, device), stop, control, audio = std::move(audio)]() mutable {
        level_meter_run(app, std::move(capture), stop, *control, std::move(audio));
      });
  if (!thread) {
    base::log_line("tavro", "the level meter could not start: " + thread.error().message);
    return;
  }
  level_job(state).replace(std::make_unique<LevelJob>(std::move(stop), std::move(control), std::move(*thread)));
}

}  // namespace tavro::app::setup
