// The captions a running virtual camera paints: what each of my speech's records asks of the camera's painter,
// relayed to the camera's own record (camera_state, "assist/camera/camera_state.h") under its lock. The camera
// carries the user's own speech only: the meeting's captions are what the others in the call say.
//
//   camera_caption_event(app.state(), payload);    // a running camera shows a line, a draft's words, or clears
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tavro::app::core {
struct AppState;
}

namespace tavro::app::assist {

// CameraCaption: what a caption event asks of the camera's painter: show `text`, or clear (no text).
struct CameraCaption {
  std::optional<std::string> text;

  friend bool operator==(const CameraCaption&, const CameraCaption&) = default;
};

// camera_caption_of: what a record asks of the camera: "line" shows its trimmed "target" (an empty one clears),
// "draft" shows the words of "target" without its last "masked" ones (nothing when none is left), a "state"
// other than "listening" clears; anything else asks nothing.
std::optional<CameraCaption> camera_caption_of(const nlohmann::json& payload);
// camera_caption_event: camera_caption_of, carried out on a running writer under the camera's lock.
void camera_caption_event(core::AppState& state, const nlohmann::json& payload);

}  // namespace tavro::app::assist
