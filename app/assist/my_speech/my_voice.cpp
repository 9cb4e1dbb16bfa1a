#include "assist/my_speech/my_voice.h"

#include <chrono>
#include <cstdio>
#include <system_error>
#include <utility>

#include "assist/my_speech/my_speech.h"
#include "assist/my_speech/my_speech_voice.h"
#include "core/app.h"
#include "core/assist_hooks.h"
#include "core/assist_steps.h"
#include "core/program_settings/models_folder.h"
#include "models/installed.h"
#include "models/lookups.h"
#include "setup/component_install.h"
#include "setup/settings_apply.h"
#include "speech/own_voice.h"

namespace tavro::app::assist {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using nlohmann::ordered_json;

const models::Component* own_voice_component(const setup::SetupServices& services) {
  return models::find_component(*services.catalogue, kOwnVoiceComponent);
}

Result<void> patch_saved(core::App& app, const json& patch) {
  TAVRO_TRY(setup::settings_patch_apply(app, patch));
  return {};
}

// status_after: the status object once `done` succeeded, or its error's text.
core::CommandResult status_after(core::App& app, const setup::SetupServices& services, Result<void> done) {
  if (!done) return std::unexpected(done.error());
  return json(my_voice_status(app, services));
}

}  // namespace

std::string consent_time(base::WallTime at) {
  const auto seconds = std::chrono::floor<std::chrono::seconds>(at);
  const auto day = std::chrono::floor<std::chrono::days>(seconds);
  const std::chrono::year_month_day date{day};
  const std::chrono::hh_mm_ss time{seconds - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02lld:%02lld:%02lldZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<long long>(time.hours().count()), static_cast<long long>(time.minutes().count()),
                static_cast<long long>(time.seconds().count()));
  return text;
}

std::optional<fs::path> own_voice_model_path(core::App& app, const setup::SetupServices& services) {
  const models::Component* component = own_voice_component(services);
  if (!component) return std::nullopt;
  const fs::path folder = models::component_folder(
      *component, core::models_dir_resolve(app, app.state().settings_in_force(), std::nullopt));
  if (!speech::own_voice_installed(folder)) return std::nullopt;
  return folder;
}

ordered_json my_voice_status(core::App& app, const setup::SetupServices& services) {
  const settings::Settings settings = app.state().settings_in_force();
  std::error_code error;
  ordered_json status;
  status["supported"] = true;
  status["consent"] = consent_word(settings.voice_consent);
  const auto voice = my_voice_path(app);
  status["voice"] = voice && fs::is_regular_file(*voice, error);
  status["model"] = own_voice_model_path(app, services).has_value();
  if (const models::Component* component = own_voice_component(services)) {
    std::uint64_t size = 0;
    for (const models::ComponentFile& file : component->files) size += file.size;
    status["size"] = size;
  } else {
    status["size"] = nullptr;
  }
  status["recording"] = app.state().assist.my_voice_recording.copy() != nullptr;
  status["expired"] = settings.my_voice_expired;
  status["version"] = kConsentVersion;
  return status;
}

Result<void> my_voice_commands_add(core::CommandHandlers& handlers, const MySpeechRuns& runs,
                                   const setup::SetupServices& services, const OwnVoiceServices& own) {
  const ModelOf model_of = [services](core::App& app) { return own_voice_model_path(app, services); };
  TAVRO_TRY(handlers.add({"my_speech_speak", [runs](const core::CommandContext& call) -> core::CommandResult {
                            TAVRO_TRY(patch_saved(call.app, {{"my_speech_speak", call.args.flag("on")}}));
                            if (my_speech_running(call.app)) my_speech_voice_apply(call.app, runs);
                            return nullptr;
                          }}));
  TAVRO_TRY(handlers.add({"my_voice_status", [services](const core::CommandContext& call) -> core::CommandResult {
                            return json(my_voice_status(call.app, services));
                          }}));
  TAVRO_TRY(handlers.add(
      {"my_voice_agree", [runs, services](const core::CommandContext& call) -> core::CommandResult {
         const json consent = {{"version", kConsentVersion}, {"agreed_at", consent_time(call.app.clock().wall_now())}};
         TAVRO_TRY(patch_saved(call.app, {{"voice_consent", consent}}));
         if (my_speech_running(call.app)) my_speech_voice_apply(call.app, runs);
         return status_after(call.app, services, {});
       }}));
  TAVRO_TRY(
      handlers.add({"my_voice_delete", [services](const core::CommandContext& call) -> core::CommandResult {
                      (void)my_voice_recording_take(call.app);
                      my_speech_voice_changed(call.app);
                      if (const auto voice = my_voice_path(call.app)) TAVRO_TRY(my_voice_delete_files(*voice));
                      return status_after(call.app, services, patch_saved(call.app, {{"voice_consent", nullptr}}));
                    }}));
  TAVRO_TRY(handlers.add({"my_voice_install", [services](const core::CommandContext& call) -> core::CommandResult {
                            if (!consent_current(call.state().settings_in_force())) {
                              return fail(ErrorKind::InvalidInput, "consent");
                            }
                            const models::Component* component = own_voice_component(services);
                            if (!component) return fail(ErrorKind::NotFound, "no model");
                            TAVRO_TRY(
                                setup::component_install_start(call.app, services, *component, "my-voice-install"));
                            return nullptr;
                          }}));
  TAVRO_TRY(
      handlers.add({"my_voice_record_start", [own, model_of](const core::CommandContext& call) -> core::CommandResult {
                      TAVRO_TRY(my_voice_record_start(call.app, own, [&] { return model_of(call.app).has_value(); }));
                      return nullptr;
                    }}));
  TAVRO_TRY(handlers.add(
      {"my_voice_record_stop", [own, model_of, runs](const core::CommandContext& call) -> core::CommandResult {
         TAVRO_TRY(my_voice_record_stop(call.app, own, model_of, [runs](core::App& app) {
           if (my_speech_running(app)) my_speech_voice_apply(app, runs);
         }));
         return nullptr;
       }}));
  TAVRO_TRY(handlers.add({"my_voice_record_cancel", [](const core::CommandContext& call) -> core::CommandResult {
                            core::own_voice_record_cancel(call.app);
                            return nullptr;
                          }}));
  TAVRO_TRY(handlers.add({"my_voice_seen_expired", [](const core::CommandContext& call) -> core::CommandResult {
                            TAVRO_TRY(patch_saved(call.app, {{"my_voice_expired", false}}));
                            return nullptr;
                          }}));
  return {};
}

}  // namespace tavro::app::assist
