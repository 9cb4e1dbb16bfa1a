#include "assist/camera/camera_commands.h"

#include <mutex>
#include <utility>

#include "base/unicode.h"
#include "core/app.h"
#include "core/rules/text_tail.h"
#include "core/state/app_state.h"

namespace tavro::app::assist {
namespace {

constexpr std::string_view kSetUpPrefix = "set-up: ";

// One camera_on at a time, so that two at once leave one camera.
std::mutex& starting() {
  static std::mutex mutex;
  return mutex;
}

nlohmann::ordered_json report(core::App& app, const CameraServices& services, bool enabled) {
  return core::camera_status(app.state(), enabled, enabled ? services.support(app) : std::string());
}

CameraStart start_request(core::App& app, const settings::Settings& settings) {
  CameraStart request;
  if (!base::trim_white_space(settings.virtual_camera_webcam).empty()) request.webcam = settings.virtual_camera_webcam;
  request.look = camera::camera_caption_look(settings.caption_contrast, settings.caption_bg);
  if (auto font = core::caption_font_bytes(app)) request.font = std::vector<std::uint8_t>(font->begin(), font->end());
  return request;
}

}  // namespace

nlohmann::ordered_json camera_status_command(core::App& app, const CameraServices& services) {
  const bool enabled = app.state().settings_in_force().virtual_camera;
  if (!enabled && core::camera_running(app.state())) core::camera_stop(app.state());
  return report(app, services, enabled);
}

nlohmann::ordered_json camera_on_command(core::App& app, const CameraServices& services) {
  const settings::Settings settings = app.state().settings_in_force();
  if (settings.virtual_camera) {
    std::lock_guard lock(starting());
    if (!core::camera_running(app.state())) {
      auto started = services.start(app, start_request(app, settings));
      if (started) {
        app.state().camera.writer.replace(std::move(*started));
        core::camera_message_set(app.state(), std::nullopt);
      } else {
        core::camera_message_set(app.state(), std::move(started.error()));
      }
    }
  }
  return report(app, services, settings.virtual_camera);
}

nlohmann::ordered_json camera_off_command(core::App& app, const CameraServices& services) {
  core::camera_stop(app.state());
  return report(app, services, app.state().settings_in_force().virtual_camera);
}

nlohmann::ordered_json camera_set_up_command(core::App& app, const CameraServices& services) {
  const bool enabled = app.state().settings_in_force().virtual_camera;
  if (enabled) {
    std::optional<std::string> failed = services.set_up(app);
    if (failed && *failed != "cancelled") failed = std::string(kSetUpPrefix) + *failed;
    core::camera_message_set(app.state(), std::move(failed));
  }
  return report(app, services, enabled);
}

Result<void> camera_commands_add(core::CommandHandlers& handlers, CameraServices services) {
  using Body = nlohmann::ordered_json (*)(core::App&, const CameraServices&);
  for (const auto& [name, body] : {std::pair<const char*, Body>{"camera_status", camera_status_command},
                                   std::pair<const char*, Body>{"camera_on", camera_on_command},
                                   std::pair<const char*, Body>{"camera_off", camera_off_command},
                                   std::pair<const char*, Body>{"camera_set_up", camera_set_up_command}}) {
    TAVRO_TRY(handlers.add({name,
                            [services, body](const core::CommandContext& call) -> core::CommandResult {
                              return nlohmann::json(body(call.app, services));
                            },
                            core::TaskPool::Blocking}));
  }
  return {};
}

}  // namespace tavro::app::assist
