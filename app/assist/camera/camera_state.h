// The virtual camera's own record: its last error or notice and its running writer, kept among the App's
// feature records and reached through camera_state; with the camera's status object (the captions a running
// camera paints are relayed by "assist/camera/camera_caption.h").
//
//   camera_state(app.state()).writer.replace(writer);        // a camera starts
//   camera_status(app.state(), settings.camera, "ready");    // the camera status command's answer
//   camera_hooks_add(options.assist);                          // the program's hooks
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/assist_hooks.h"
#include "core/records/guarded.h"
#include "core/state/app_state.h"

namespace tavro::app::assist {

// CameraWriter: a running virtual camera: its painter and its own state; letting its last owner go stops it.
class CameraWriter {
 public:
  virtual ~CameraWriter() = default;
  // stop: ends the camera and returns once its thread has ended, even while a status answer still holds a
  // copy of the writer; afterwards it answers as a camera nobody watches.
  virtual void stop() {}
  virtual bool in_use() const = 0;
  virtual bool no_webcam() const = 0;
  virtual std::optional<std::string> webcam() const = 0;
  virtual void show_caption(const std::string& text) = 0;
  virtual void clear_caption() = 0;
};

// CameraState: the camera's last error or notice, and its running writer.
struct CameraState {
  core::Guarded<std::optional<std::string>> message;
  core::Guarded<std::shared_ptr<CameraWriter>> writer;
};

// camera_state: the App's camera record, made on the first ask.
inline CameraState& camera_state(core::AppState& state) { return state.features.get<CameraState>(); }

// camera_message_set: replaces the camera's message. camera_running: a writer runs.
void camera_message_set(core::AppState& state, std::optional<std::string> message);
bool camera_running(core::AppState& state);
// camera_stop: takes the writer out of its slot and stops it outside the lock, waiting for its thread (the
// call returns once it has ended, even while a status answer holds the writer); nothing when none runs.
void camera_stop(core::AppState& state);
// camera_hooks_add: the camera's part of the core's hooks: the "speak" window's end stops the camera
// (AssistHooks::camera_stop).
void camera_hooks_add(core::AssistHooks& hooks);
// camera_status: {"enabled", "support", "on", "in_use", "webcam", "no_webcam", "error"} in that order; with
// `enabled` off the support word is "disabled", else `support` (the camera's set-up word).
nlohmann::ordered_json camera_status(core::AppState& state, bool enabled, std::string_view support);

}  // namespace tavro::app::assist
