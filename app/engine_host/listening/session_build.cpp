#include "engine_host/listening/session_build.h"

#include <filesystem>
#include <optional>
#include <utility>

#include "core/app.h"
#include "core/lifecycle/later_steps.h"
#include "core/program_settings/models_folder.h"
#include "core/program_settings/settings_services.h"
#include "core/state/app_state.h"
#include "settings/features.h"
#include "settings/languages/video_language.h"
#include "settings/readiness.h"
#include "settings/session/session_builders.h"
#include "settings/session/session_policy.h"
#include "settings/session/voice.h"
#include "sharing/phones/engine_phone_audio.h"

namespace tavro::app::engine_host {

Result<app::core::SessionBuild> session_config_build(app::core::App& app, const settings::Settings& settings,
                                                     const settings::SettingsServices& services) {
  app::core::SessionBuild built;
  built.setup = TAVRO_TRY(settings::session_models(settings, services));
  engine::SessionConfig& config = built.setup.config;
  config.extra_languages = built.setup.extras.understood_languages;
  config.detect_language = built.setup.extras.detect_other_language;
  // The process's own records, shared by every session: the one-microphone share (it lends only in the mode
  // the face-to-face set-up gives) and the hush of the program's voice.
  config.mic_share = app.state().mic_share;
  config.hush = app.state().hush;
  // Cloud access: the user's own key for cloud translation, then what the account service gives.
  if (const auto& cloud = built.setup.extras.cloud) {
    config.cloud = engine::CloudTranslation{
        .api_key = settings.cloud_api_key, .address_override = cloud->base_url, .stronger_model = cloud->refine};
  }
  app::core::cloud_access_attach(app, config, settings::boost_wanted(settings));
  // The meeting context's glossary (the chosen packs, the candidates, the jargon terms), then the meeting's
  // material, corrections and event on top of it.
  if (const auto& glossary = app.context_hooks().session_glossary) glossary(app, config, settings);
  if (const auto& material = app.context_hooks().session_material) material(app, config);
  // The phones' audio, with the viewing recognition model when there is one.
  Result<std::filesystem::path> viewing_model = settings::viewing_asr_model_path(settings);
  sharing::engine_use_phone_audio(app, config, viewing_model ? std::optional(std::move(*viewing_model)) : std::nullopt);
  built.voice = settings::voice_plan(settings, app::core::models_dir_resolve(app, settings, std::nullopt), services);
  settings::VoicePlan* voice = built.voice && *built.voice ? &**built.voice : nullptr;
  if (const auto& cloud_voice = app.account_hooks().cloud_voice_start; voice != nullptr && cloud_voice) {
    cloud_voice(app, *voice, settings);
  }
  // Read afresh, over what the application attached above.
  settings::policy_to_session(services.policy ? services.policy() : settings::load_policy(), built.setup, voice);
  // A session that speaks checks its utterances against what its voice played, and drops the ones it hears.
  if (voice != nullptr) {
    config.echo_leak = engine::EchoLeak{.role = engine::LeakRole::Checking, .levels = app.state().playback_levels};
  }
  return built;
}

app::core::SettingsDerived program_settings_derived() {
  app::core::SettingsDerived derived;
  derived.setup_done = [](const settings::Settings& settings) { return settings::setup_done(settings); };
  derived.ready_to_listen = [](const settings::Settings& settings, bool relaxed) {
    return settings::ready_to_listen(settings, relaxed);
  };
  derived.session_config_build = [](app::core::App& app, const settings::Settings& settings) {
    return session_config_build(app, settings, app::core::program_settings_services(app));
  };
  return derived;
}

}  // namespace tavro::app::engine_host
