// The test meter of the set-up and settings pages: how loud the chosen microphone or the PC's sound is, sent
// on the event "level" while no session needs the capture. One meter at a time (its slot, "setup/level_job.h").
//
//   level_meter_start(app, "mic", "", audio);   // {"level": 0.42} every 50 ms on "level"
//   level_meter_stop(app.state());
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/audio.h"

namespace tavro::app::core {
class App;
class AppState;
}  // namespace tavro::app::core

namespace tavro::app::setup {

// kLevelMeterThread: the meter's thread.
inline constexpr std::string_view kLevelMeterThread = "tavro-level-meter";

// LevelCapture: what the meter captures: the microphone only for the exact source "mic" (not "Mic"), else the
// PC's sound; the device name as given unless it is blank (ASCII white space), which means the default device.
struct LevelCapture {
  bool microphone = false;
  std::optional<std::string> device;

  friend bool operator==(const LevelCapture&, const LevelCapture&) = default;
};
LevelCapture level_capture_for(std::string_view source, std::string_view device);

// level_peak_raise: the louder of `peak` and the RMS of `block` (audio::rms, so an empty block is silence); a
// block whose RMS is not a number leaves `peak`.
double level_peak_raise(double peak, std::span<const float> block);

// level_value: the page's level of a block's RMS: (20 log10(max(rms, 0.000001)) + 50) / 50 clamped to 0..1
// (-50 dB and below 0, 0 dB 1).
double level_value(double rms);

// level_error_json: {"level": 0, "error": true}, sent when the capture cannot start.
nlohmann::json level_error_json();

// level_permission_json: {"level": 0, "permission": "mic" or "system", "denied"}. This system has no capture
// permission states, so the meter never sends it.
nlohmann::json level_permission_json(std::string_view permission, bool denied);

// level_meter_stop: takes the running meter out of level_job, raises its flag, stops its capture and waits for its
// thread, which ends at once; no "level" event follows. Nothing when no meter runs.
void level_meter_stop(core::AppState& state);

// level_meter_start: stops the running meter, starts the meter's thread over the audio system `audio` (none:
// the capture cannot start) and keeps it in level_job. The thread sends the level of the loudest block since its
// last report once 50 ms of the App's clock have passed since it (it waits at most 100 ms for a block), or
// level_error_json once and ends when the capture does not start. A thread that cannot
// start leaves the slot empty.
void level_meter_start(core::App& app, std::string_view source, std::string_view device,
                       std::shared_ptr<platform::AudioSystem> audio);

}  // namespace tavro::app::setup
