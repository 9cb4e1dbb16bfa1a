#include "core/program_settings/settings_commands.h"

#include "assets/ui_packs.h"
#include "audio/capture.h"
#include "base/log.h"
#include "base/text.h"
#include "core/app.h"
#include "core/assist_hooks.h"
#include "core/assist_steps.h"
#include "core/program_settings/models_folder.h"
#include "core/program_settings/settings_effects.h"
#include "core/program_settings/settings_services.h"
#include "core/program_settings/theme.h"
#include "core/windows/screens.h"
#include "core/windows/window_events.h"
#include "settings/page_settings.h"
#include "settings/session/services.h"
#include "settings/session/speech_services.h"
#include "speech/synthesizer.h"

namespace tavro::app::core {
namespace {

// ProgramVoices: the plan's installed voice model, else the system's voices; a system that cannot list its
// voices has none.
class ProgramVoices final : public settings::SpeechVoices {
 public:
  bool voice_available(const settings::VoicePlan& plan) const override {
    speech::VoiceConfig config{.language = plan.language};
    if (plan.voice_model) config.models = plan.voice_model->string();
    const speech::SpeechResult<bool> available = speech::voice_available(*program_system_voices(), config);
    return available.value_or(false);
  }
};

}  // namespace

nlohmann::json settings_run_facts(App& app) {
  return app.state().settings_facts.run([&app] {
    settings::RunFacts facts;
    facts.path = app.state().settings_path();
    facts.usage_offered = app.account_hooks().service_address(app.env()).has_value();
    const auto& updates_configured = app.update_hooks().configured;
    facts.updates = updates_configured && updates_configured(app);
    facts.dub_supported = audio::process_loopback_supported(app.app_sound().get());
    facts.camera_support = camera_support_word(app);
    return settings::run_payload(facts);
  });
}

nlohmann::json settings_readiness(App& app, const settings::Settings& settings) {
  AppState& state = app.state();
  ReadinessKey key{.settings = settings, .installs_ended = state.install_job.ended()};
  if (const models::GpuProbe* probe = state.gpu_probe.result_if_known()) key.gpu_probe = probe->build;
  return state.settings_facts.readiness(key, [&] {
    const settings::ReadinessFacts facts{
        .gpu_probe = key.gpu_probe,
        .models_folder = models_dir_resolve(app, settings, std::nullopt),
        .ui_pack =
            assets::ui_pack_code(assets::ui_language_codes([&app](std::string_view path) { return app.asset(path); }),
                                 settings.ui_language, assets::system_ui_languages(app.env()))};
    return settings::readiness_payload(settings, facts, program_settings_services(app), ProgramVoices{});
  });
}

std::optional<std::string> theme_shown_report(App& app, std::string_view label, std::string_view theme) {
  const std::optional<std::string> wanted =
      settings::theme_wanted(app.state().settings_in_force(), app.followed_theme().copy());
  const settings::ThemeReports disagreeing = theme_shown_record(label, theme, wanted);
  return settings::theme_shown_line(disagreeing, label, theme, wanted, base::trace_on(base::Trace::Theme));
}

CommandResult get_settings_command(const CommandContext& call) {
  AppState& state = call.state();
  const settings::Settings now = state.settings_in_force();
  const settings::LiveFacts live{.listening = state.engine.engine_alive(),
                                 .screens = screens_list(call.app.windows().screens()),
                                 .error = state.settings_error(),
                                 .system_theme = system_theme(call.app)};
  return settings::settings_payload(now, live, program_settings_services(call.app), settings_run_facts(call.app),
                                    settings_readiness(call.app, now));
}

CommandResult save_settings_command(const CommandContext& call) {
  AppApplyEffects effects(call.app);
  return settings::save_settings(call.state().settings, call.state().settings_file(), effects,
                                 call.args.object("patch"));
}

CommandResult other_language_pins_command(const CommandContext& call) {
  return settings::other_language_pins(call.state().settings_in_force());
}

CommandResult pin_other_language_command(const CommandContext& call) {
  AppApplyEffects effects(call.app);
  return settings::pin_other_language(call.state().settings, call.state().settings_file(), effects,
                                      call.args.text("language"));
}

CommandResult theme_shown_command(const CommandContext& call) {
  if (auto line = theme_shown_report(call.app, call.window, call.args.text("theme"))) base::log_line("theme", *line);
  return nullptr;
}

settings::SettingsFollower settings_event_settings_follower(App& app) {
  return {.name = "settings_event", .follow = [&app](const settings::SettingsChange& change) {
            const auto payload = nlohmann::json::parse(settings::page_settings_text(change.settings), nullptr,
                                                       /*allow_exceptions=*/false);
            if (!payload.is_discarded()) (void)app.emitter().emit_all("settings", payload);
          }};
}

}  // namespace tavro::app::core
