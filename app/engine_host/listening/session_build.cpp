#include "engine_host/listening/session_build.h"

#include <filesystem>
#include <optional>
#include <utility>

#include "core/account_hooks.h"
#include "core/account_steps.h"
#include "core/app.h"
#include "core/program_settings/models_folder.h"
#include "core/program_settings/settings_services.h"
#include "core/state/app_state.h"
#include "settings/derived/features.h"
#include "settings/derived/readiness.h"
#include "settings/languages/video_language.h"
#include "settings/session/session_builders.h"
#include "settings/session/session_policy.h"
#include "settings/session/voice.h"
#include "sharing/phones/engine_phone_audio.h"

namespace tavro::app::engine_host {

// Every field of the configuration is set by session_models or below, but these, left at the engine's defaults
// for their reasons:
//   worker_lists, glossary_flag, draft_flag, translation_pacing: carried for the worker as they are; no
//     setting gives them, so the worker's lists start empty, its clause pass runs and drafts are not paced
//   detection_modes, others_into_source, both_directions: no setting asks the language watch to route other
//     languages through their packs; it keeps to the vote and the recognizer's language
//   nemotron_folder: my speech's; here the Korean streaming recognizer is the recognizer_folder itself
//   engine_sharing: every session shares the translation engine of its configuration
//   system_recognizer: the program provides no recognizer of its own; cloud recognition runs beside the
//     device (boost_route)
//   turns, mic_share_mode: the face-to-face set-up's (by turns, lending); the share itself is attached above
//   refine_on_device: no device refiner is installed in this program
//   jargon_off: the pages hide the jargon notes themselves (`explain_terms`, a live key)
//   polite, meeting_only, follow_other_language, meeting_link_wanted: the user's own speech sets them
//   warm_share, handover, meeting_link, meeting_link_role: given at the engine slot's start (engine_slot_start)
//   start_paused: given by the host thread, from the program's pause
//   context_texts.slide_terms: the screen reader gives them while the session runs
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
  if (const auto& attach = app.account_hooks().cloud_access_attach) {
    attach(app, config, settings::boost_wanted(settings));
  }
  // The team's glossary beside the user's own; the user's own is what the context store starts with, so that
  // recognition listens for its terms from the first line.
  config.glossary_secondary = app::core::team_glossary(app);
  config.context_texts.glossary_text = config.glossary_primary;
  // The meeting context's glossary (the chosen packs, the names packs, the candidates, the jargon terms), then
  // the meeting's material, corrections and event on top of it.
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
