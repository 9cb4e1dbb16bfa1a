// The virtual camera's page commands: camera_status, camera_on, camera_off and camera_set_up, each on the
// blocking pool and each answering the camera's report (camera_status), never an error. The camera is
// offered only while the setting virtual_camera is on; the last failed camera_on or camera_set_up leaves its
// text in the report's "error" ("cancelled" bare, "set-up: " before any other set-up failure) until the next
// one succeeds.
//
//   TAVRO_TRY(camera_commands_add(handlers, program_camera_services()));
//   options.assist.camera_support = program_camera_support;
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "assist/camera/camera_state.h"
#include "base/error.h"
#include "camera/caption.h"
#include "core/records/command_handlers.h"

namespace tavro::app::assist {

// CameraStart: what starting the camera is given: part of the wanted webcam's name (none when the setting is
// blank; otherwise untrimmed), the caption's look and the caption font's bytes.
struct CameraStart {
  std::optional<std::string> webcam;
  camera::CaptionLook look;
  std::optional<std::vector<std::uint8_t>> font;
};

// CameraServices: the system's side of the commands, each given the App whose command runs; tests put fakes in.
struct CameraServices {
  // support: the set-up word.
  std::function<std::string(const core::App&)> support;
  // set_up: registers the camera; none on success, else the failure's text ("cancelled", "missing", ...).
  std::function<std::optional<std::string>(const core::App&)> set_up;
  // start: the running camera, or the reason it did not start. Blocks.
  std::function<std::expected<std::shared_ptr<CameraWriter>, std::string>(const core::App&, CameraStart)> start;
};

// The four bodies, as the handlers run them.
nlohmann::ordered_json camera_status_command(core::App& app, const CameraServices& services);
nlohmann::ordered_json camera_on_command(core::App& app, const CameraServices& services);
nlohmann::ordered_json camera_off_command(core::App& app, const CameraServices& services);
nlohmann::ordered_json camera_set_up_command(core::App& app, const CameraServices& services);

// camera_commands_add: the four handlers. Fails as CommandHandlers::add does.
[[nodiscard]] Result<void> camera_commands_add(core::CommandHandlers& handlers, CameraServices services);

}  // namespace tavro::app::assist
