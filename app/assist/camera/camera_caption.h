// The captions a running virtual camera paints: what each engine payload asks of the camera's painter, relayed
// to the core's camera slot (AppState::camera, "core/state/status_slots.h") under its lock; the meeting's
// follower of the camera, and my speech, send theirs through it.
//
//   camera_caption_event(app.state(), payload);    // a running camera shows a line, a draft's words, or clears
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/engine_slot/event_followers.h"

namespace tavro::app::core {
struct AppState;
}

namespace tavro::app::assist {

// CameraCaption: what a caption event asks of the camera's painter: show `text`, or clear (no text).
struct CameraCaption {
  std::optional<std::string> text;

  friend bool operator==(const CameraCaption&, const CameraCaption&) = default;
};

// camera_caption_of: what an engine event payload asks of the camera: "line" shows its "target" (an empty one
// clears), "draft" shows the words of "target" without its last "masked" ones, a "state" other than
// "listening" clears; anything else asks nothing.
std::optional<CameraCaption> camera_caption_of(const nlohmann::json& payload);
// camera_caption_event: camera_caption_of, carried out on a running writer under the camera's lock.
void camera_caption_event(core::AppState& state, const nlohmann::json& payload);

// camera_caption_follower: the meeting's follower of a running camera's caption: camera_caption_event of what
// the others may see (EventPass::shown): the people in the call see the camera.
core::EventFollower camera_caption_follower(core::App& app);

}  // namespace tavro::app::assist
