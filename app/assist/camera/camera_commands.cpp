#include "assist/camera/camera_commands.h"

#include <charconv>
#include <mutex>
#include <utility>

#include "base/log.h"
#include "base/unicode.h"
#include "camera/setup/register.h"
#include "camera/source/registration.h"
#include "core/app.h"
#include "core/rules/text_tail.h"
#include "core/state/app_state.h"

namespace tavro::app::assist {
namespace {

constexpr std::string_view kSetUpPrefix = "set-up: ";

// set_up_word: the word a failed set-up is shown by: the helper's exit codes by what they mean, the helper
// running past its time "unfinished", the helper not beside the program "missing", anything else "other". The
// pages say it in the user's words; the helper's own answer goes to the log.
std::string set_up_word(std::string_view failed) {
  if (failed == camera::kHelperNotFinished) return "unfinished";
  if (failed == camera::kHelperMissing) return "missing";
  if (!failed.starts_with(camera::kHelperExitCode)) return "other";
  const std::string_view digits = failed.substr(camera::kHelperExitCode.size());
  int code = -1;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
  if (error != std::errc{} || end != digits.data() + digits.size()) return "other";
  switch (code) {
    case camera::kSetupForeignOptions: return "foreign-options";
    case camera::kSetupNoModule: return "no-module";
    case camera::kSetupUnloadBusy: return "module-busy";
    case camera::kSetupLoadFailed: return "load-failed";
    case camera::kSetupNoCamera: return "no-camera";
    default: return "other";
  }
}

// One camera_on at a time, so that two at once leave one camera.
std::mutex& starting() {
  static std::mutex mutex;
  return mutex;
}

nlohmann::ordered_json report(core::App& app, const CameraServices& services, bool enabled) {
  return camera_status(app.state(), enabled, enabled ? services.support(app) : std::string());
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
  if (!enabled && camera_running(app.state())) camera_stop(app.state());
  return report(app, services, enabled);
}

nlohmann::ordered_json camera_on_command(core::App& app, const CameraServices& services) {
  const settings::Settings settings = app.state().settings_in_force();
  if (settings.virtual_camera) {
    std::lock_guard lock(starting());
    if (!camera_running(app.state())) {
      auto started = services.start(app, start_request(app, settings));
      if (started) {
        camera_state(app.state()).writer.replace(std::move(*started));
        camera_message_set(app.state(), std::nullopt);
      } else {
        camera_message_set(app.state(), std::move(started.error()));
      }
    }
  }
  return report(app, services, settings.virtual_camera);
}

nlohmann::ordered_json camera_off_command(core::App& app, const CameraServices& services) {
  camera_stop(app.state());
  return report(app, services, app.state().settings_in_force().virtual_camera);
}

nlohmann::ordered_json camera_set_up_command(core::App& app, const CameraServices& services) {
  const bool enabled = app.state().settings_in_force().virtual_camera;
  if (enabled) {
    std::optional<std::string> failed = services.set_up(app);
    if (failed && *failed != camera::kSetUpCancelled) {
      base::log_line("camera", "the set-up failed: " + *failed);
      failed = std::string(kSetUpPrefix) + set_up_word(*failed);
    }
    camera_message_set(app.state(), std::move(failed));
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
