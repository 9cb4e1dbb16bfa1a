/*
 * Two separately guarded slots in the App's feature records, one for the message and one for the
 * running writer, carry all the state here. Whoever starts a camera puts its writer in the slot,
 * and camera_status reads both slots through copies. The writer leaves through camera_stop, which
 * the window hook calls too.
 */
#include "assist/camera/camera_state.h"

#include <utility>

#include "core/app.h"

namespace tavro::app::assist {

void camera_message_set(core::AppState& state, std::optional<std::string> message) {
  camera_state(state).message.replace(std::move(message));
}

bool camera_running(core::AppState& state) { return camera_state(state).writer.copy() != nullptr; }

void camera_stop(core::AppState& state) {
  const std::shared_ptr<CameraWriter> writer = camera_state(state).writer.take();
  if (writer) writer->stop();
}

void camera_hooks_add(core::AssistHooks& hooks) {
  hooks.camera_stop = [](core::App& app) { camera_stop(app.state()); };
}

nlohmann::ordered_json camera_status(core::AppState& state, bool enabled, std::string_view support) {
  // The copy shares ownership, so a camera_stop on another thread cannot destroy the writer during
  // the calls below; such an answer may pair "on" true with "in_use" false.
  const std::shared_ptr<CameraWriter> writer = camera_state(state).writer.copy();
  const std::optional<std::string> message = camera_state(state).message.copy();
  const std::optional<std::string> webcam = writer ? writer->webcam() : std::nullopt;
  nlohmann::ordered_json status;
  status["enabled"] = enabled;
  status["support"] = enabled ? support : std::string_view("disabled");
  status["on"] = writer != nullptr;
  status["in_use"] = writer && writer->in_use();
  status["webcam"] = webcam ? nlohmann::ordered_json(*webcam) : nlohmann::ordered_json(nullptr);
  status["no_webcam"] = writer && writer->no_webcam();
  status["error"] = message ? nlohmann::ordered_json(*message) : nlohmann::ordered_json(nullptr);
  return status;
}

}  // namespace tavro::app::assist
