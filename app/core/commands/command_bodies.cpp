#include "core/commands/command_bodies.h"

#include <algorithm>
#include <string>

#include "assets/ui_packs.h"
#include "base/unicode.h"
#include "core/app.h"
#include "core/caption_window/caption_sample.h"
#include "core/commands/participant_notice.h"
#include "core/commands/shell_commands.h"
#include "core/engine_slot/meeting_preview.h"
#include "core/engine_slot/session_operations.h"
#include "core/interrupted.h"
#include "core/program_settings/devices_json.h"
#include "core/program_settings/modes.h"
#include "core/sharing_hooks.h"
#include "core/sharing_steps.h"
#include "core/state/app_state.h"
#include "core/window_actions/mode_switch.h"
#include "engine/controls.h"
#include "platform/linux/pulse_playback.h"

namespace tavro::app::core {

namespace {

void emit_engine(App& app, const nlohmann::json& payload) {
  (void)app.emitter().emit_all("engine", payload);  // windows without a page miss it
}

}  // namespace

nlohmann::json unavailable_answer_payload(std::uint64_t id, std::string_view question) {
  return {{"kind", "answer"}, {"id", id}, {"question", std::string(question)}, {"outcome", "unavailable"}};
}

CommandResult ask_command(App& app, AppState& state, std::uint64_t id, std::string_view question,
                          const MeetingPreview& preview) {
  const std::string asked(base::trim_white_space(question));
  if (asked.empty()) return nullptr;
  if (preview.preview_enabled()) {
    preview.preview_emit_later(app, preview.preview_answer(id, asked, preview.preview_last_line()));
    return nullptr;
  }
  if (std::optional<engine::Controls> controls = state.engine.engine_controls()) {
    engine::controls_ask(*controls, id, asked);
    return nullptr;
  }
  // Told at once, so that the page does not wait for an answer nobody will give.
  emit_engine(app, unavailable_answer_payload(id, asked));
  return nullptr;
}

std::uint32_t recall_span(std::uint32_t seconds) { return std::clamp(seconds, kRecallLeast, kRecallMost); }

CommandResult recall_command(App& app, AppState& state, std::uint32_t seconds, const MeetingPreview& preview) {
  if (preview.preview_enabled()) {
    emit_engine(app, preview.preview_recall(preview.preview_last_line()));
    return nullptr;
  }
  if (std::optional<engine::Controls> controls = state.engine.engine_controls()) {
    engine::controls_recall(*controls, recall_span(seconds));
  }
  return nullptr;
}

CommandResult devices_command(std::string_view source) {
  platform::PulseDevices devices = platform::pulse_devices();
  return devices_json(source, *devices.audio, *devices.playback);
}

namespace {

// notice_facts: the notice's inputs as they are now, each record copied under its own lock.
NoticeFacts notice_facts(App& app, std::optional<bool> saving) {
  NoticeFacts facts{.settings = app.state().settings_in_force(),
                    .saving = saving,
                    .nearby = nearby_running(app) || phones_running(app),
                    .own_voice = my_voice_speaking(app.state().assist.my_speech)};
  if (const auto& status_of = app.meeting_hooks().notes_status) {
    const nlohmann::json status = status_of(app);
    facts.saving_on = status.is_object() && status.value("on", false) == true;
    const auto transcript = status.is_object() ? status.find("transcript") : status.end();
    facts.transcript = transcript != status.end() && transcript->is_boolean() && transcript->get<bool>();
  }
  return facts;
}

}  // namespace

CommandResult tell_participants_command(App& app, std::optional<bool> saving) {
  const NoticeFacts facts = notice_facts(app, saving);
  const assets::PackPair packs = assets::ui_packs([&app](std::string_view path) { return app.asset(path); },
                                                  facts.settings.ui_language, assets::system_ui_languages(app.env()));
  std::string notice = participant_notice_text(facts, packs.chosen, packs.english);
  const Result<void> copied = app.clipboard().clipboard_write_text(notice);
  (void)app.emitter().emit_all("participant-notice", copied.has_value());
  if (!copied) return std::unexpected(copied.error());
  return notice;
}

CommandResult play_aloud_command(AppState& state) {
  held_speech_play_aloud(state.engine);
  return nullptr;
}
CommandResult set_mode_command(App& app, std::string_view mode, std::optional<bool> start, std::optional<bool> face) {
  return set_mode(app, mode, start.value_or(false), face.value_or(false), program_microphones());
}
CommandResult hide_captions_command(App& app) {
  if (caption_sample_current(app)) {
    caption_sample_end(app);  // the session, if any, keeps running
  } else if (app.stop_listening()) {
    app.stop_listening()(app);
  }
  return nullptr;
}

// The desktop has no page of system speech settings to hand to the opener.
CommandResult open_speech_settings_command(App&) {
  return fail(ErrorKind::Unavailable, std::string(kNoSpeechSettingsPage));
}
CommandResult disconnect_computer_command(App& app) {
  disconnect_computer(app);
  return nullptr;
}
CommandResult interrupted_meeting_dismiss_command() {
  interrupted_mode_clear();
  return nullptr;
}

}  // namespace tavro::app::core
