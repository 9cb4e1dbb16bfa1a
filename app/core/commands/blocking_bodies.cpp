#include "core/commands/blocking_bodies.h"

#include <memory>

#include "audio/app_list.h"
#include "core/app.h"
#include "core/commands/phone_model.h"
#include "core/program_settings/settings_effects.h"
#include "core/state/program_sound.h"
#include "settings/commands.h"

namespace tavro::app::core {

CommandResult selfcheck_run_command(const CommandContext&) {
  return fail(ErrorKind::Unavailable, std::string(kSelfcheckNotOffered));
}

CommandResult phone_download_command(const CommandContext&) {
  return fail(ErrorKind::InvalidInput, std::string(kNothingToDownload));
}

CommandResult phone_auto_packs_command(const CommandContext&) {
  return nlohmann::json{{"missing", nlohmann::json::array()}, {"speech", nlohmann::json::array()}};
}

CommandResult phone_model_state_command(const CommandContext& call) {
  const settings::Settings now = call.state().settings_in_force();
  return phone_model_status(now, phone_model_state_read(), call.state().engine.engine_alive());
}

CommandResult refresh_phone_tier_command(const CommandContext& call) {
  (void)call.state().settings_in_force();
  return nullptr;
}

CommandResult phone_model_download_command(const CommandContext& call) {
  const std::optional<bool> cellular = call.args.optional_flag("allowCellular");
  if (cellular && *cellular != call.state().settings_in_force().phone_model_cellular) {
    AppApplyEffects effects(call.app);
    auto saved = settings::save_settings(call.state().settings, call.state().settings_file(), effects,
                                         nlohmann::json{{"phone_model_cellular", *cellular}});
    if (!saved) return std::unexpected(saved.error());
  }
  phone_model_log_state(call.state().settings_in_force(), /*asked=*/true);
  return phone_model_state_command(call);
}

CommandResult audio_apps_command(const CommandContext& call) {
  audio::AppSoundSystem system = program_app_sound_system();
  system.icon_png = call.app.app_icon_png();
  auto listed = audio::audio_apps(system, call.args.optional_text("current"));
  if (!listed) return std::unexpected(audio::to_error(listed.error()));
  return nlohmann::json::parse(*listed);
}

}  // namespace tavro::app::core
