#include "core/engine_slot/settings_followers.h"

#include "audio/capture.h"
#include "core/account_hooks.h"
#include "core/account_steps.h"
#include "core/app.h"
#include "core/engine_slot/prepare.h"
#include "core/engine_slot/watch_slot.h"
#include "core/preview_mode.h"
#include "core/records/process_flags.h"
#include "engine/controls.h"
#include "engine/models/live_warm_share.h"
#include "settings/apply.h"
#include "settings/derived/readiness.h"
#include "settings/languages/video_language.h"

namespace tavro::app::core {
namespace {

using settings::Effect;
using settings::SettingsChange;
using settings::SettingsFollower;

// controls_send: runs `send` on the running session's controls; nothing without a session.
template <class F>
void controls_send(App& app, F&& send) {
  if (auto controls = app.state().engine.engine_controls()) send(*controls);
}

}  // namespace

SettingsFollower session_pack_settings_follower(App& app) {
  return {.name = "session_pack",
          .when = [](const SettingsChange& change) { return change.running; },
          .follow =
              [&app](const SettingsChange& change) {
                const auto pack = settings::live_language_switch(change.old_settings, change.settings, change.changed);
                if (!pack) return;
                controls_send(app, [&](engine::Controls& controls) {
                  engine::controls_store_pack(
                      controls, {.source = std::string(pack->source), .target = std::string(pack->target)});
                });
              }};
}

SettingsFollower video_language_settings_follower(App& app) {
  return {
      .name = "video_language",
      .when = [](const SettingsChange& change) { return !change.restart && change.sets_off(Effect::VideoLanguage); },
      .follow =
          [&app](const SettingsChange& change) {
            auto basis = settings::language_basis(change.settings);
            if (!basis) return;
            // Windows without a page miss it.
            (void)app.emitter().emit_all(
                "engine", {{"kind", "notice"}, {"notice", "video-language"}, {"video_language", std::move(*basis)}});
          }};
}

SettingsFollower voice_capture_settings_follower() {
  return {.name = "voice_capture",
          .when = [](const SettingsChange& change) { return change.sets_off(Effect::VoiceCapture); },
          .follow =
              [](const SettingsChange& change) {
                audio::set_voice_capture(change.settings.mic_processing == "voice");
                set_live_activity(change.settings.live_activity);
              }};
}

SettingsFollower keep_warm_settings_follower(App& app) {
  return {.name = "keep_warm",
          .when = [](const SettingsChange& change) { return change.sets_off(Effect::KeepWarm); },
          .follow =
              [&app](const SettingsChange& change) {
                app.state().engine.warm().warm_request(engine::keep_warm_seconds(change.settings.keep_warm_minutes), 0);
              }};
}

// Prepared models follow a change the session would restart for; any other change leaves them as they are
// (preparing builds a whole session's configuration, for a page's save on its thread). The settings just put
// in force are the ones prepared: prepare_for_settings clears their corrections itself.
SettingsFollower prepare_settings_follower(App& app) {
  return {.name = "prepare",
          .when =
              [&app](const SettingsChange& change) {
                const bool became_ready = !settings::ready_to_listen(change.old_settings, change.setup_open) &&
                                          settings::ready_to_listen(change.settings, change.setup_open);
                if (became_ready || change.sets_off(Effect::Prepare)) return change.settings.prepare_at_open != false;
                return change.restart && app.state().engine.warm().warm_status() == 2;
              },
          .follow = [&app](const SettingsChange&) { prepare_for_settings(app); }};
}

SettingsFollower condensed_settings_follower(App& app) {
  return {.name = "condensed",
          .when = [](const SettingsChange& change) { return change.sets_off(Effect::Condensed) && change.running; },
          .follow =
              [&app](const SettingsChange& change) {
                controls_send(app, [&](engine::Controls& controls) {
                  engine::controls_set_condensed(controls, change.settings.caption_pace == "condensed");
                });
              }};
}

// The glossary is a live key: a running session that is not restarted takes the new text now.
SettingsFollower glossary_settings_follower(App& app) {
  return {.name = "glossary",
          .when =
              [](const SettingsChange& change) {
                return change.sets_off(Effect::Glossary) && change.running && !change.restart && !change.session_told();
              },
          .follow =
              [&app](const SettingsChange& change) {
                app.state().engine.engine_send_glossaries(change.settings.glossary, team_glossary(app));
              }};
}

SettingsFollower session_profile_settings_follower(App& app) {
  return {.name = "session_profile",
          .when = [](const SettingsChange& change) { return change.session_told(); },
          .follow =
              [&app](const SettingsChange& change) {
                const settings::Settings& now = change.settings;
                controls_send(app, [&](engine::Controls& controls) {
                  engine::controls_set_viewing(controls, now.profile == "viewing");
                });
                app.state().engine.engine_send_glossaries(now.glossary, team_glossary(app));
                const std::vector<std::string> names = settings::own_names(now);
                controls_send(
                    app, [&](engine::Controls& controls) { engine::controls_set_participant_names(controls, names); });
                const std::vector<std::string> words = settings::keyword_list(now);
                controls_send(app,
                              [&](engine::Controls& controls) { engine::controls_send_keywords(controls, words); });
              }};
}

SettingsFollower missing_model_settings_follower(App& app) {
  return {.name = "missing_model",
          .when = [](const SettingsChange& change) { return change.profile_changed(); },
          .follow =
              [&app](const SettingsChange& change) {
                const std::optional<std::string_view> missing =
                    settings::meeting_model_missing_language(change.old_settings, change.settings, change.changed);
                if (!missing) return;
                app.engine_event_pass(engine::Event::Notice{engine::Notice::ReverseUnheard{
                    .language = std::string(*missing), .reason = engine::UnheardReason::NotInstalled{}}});
              }};
}

// The watcher reads the settings in force, which are the ones just saved.
SettingsFollower watcher_settings_follower(App& app) {
  return {
      .name = "watcher",
      .when =
          [&app](const SettingsChange& change) { return change.sets_off(Effect::Watcher) && !preview_enabled(app); },
      .follow = [&app](const SettingsChange&) { watch_start(app); }};
}

SettingsFollower restart_settings_follower(App& app) {
  return {.name = "restart",
          .when =
              [&app](const SettingsChange& change) {
                return change.restart && !preview_enabled(app) && app.state().engine.engine_expected();
              },
          .follow =
              [&app](const SettingsChange& change) {
                if (app.restart_engine()) app.restart_engine()(app, change.settings);
              }};
}

}  // namespace tavro::app::core
