#include "engine_host/commands/meeting_commands.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "base/unicode.h"
#include "core/app.h"
#include "core/engine_slot/meeting_preview.h"
#include "core/engine_slot/session_operations.h"
#include "core/sharing_steps.h"
#include "core/state/app_state.h"
#include "engine/controls.h"
#include "engine/event.h"
#include "engine_host/payloads/event_payload.h"
#include "engine_host/trace/trace_log.h"

namespace tavro::app::engine_host {

using nlohmann::json;

namespace {

void emit_engine(app::core::App& app, const json& payload) {
  (void)app.emitter().emit_all("engine", payload);  // windows without a page miss it
}

std::optional<engine::Controls> running(app::core::App& app) { return app.state().engine.engine_controls(); }

json name_or_null(const std::optional<std::string>& name) { return name ? json(*name) : json(nullptr); }

}  // namespace

std::optional<std::string> speaker_name_prepare(const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  const std::string_view trimmed = base::trim_white_space(*name);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

void nearby_line_retranslating(app::core::App& app, std::uint64_t id) {
  app::core::confirmation_retranslating(app, id);
}

app::core::CommandResult reply_body(app::core::App& app, std::string_view text,
                                    const app::core::MeetingPreview& preview) {
  const std::string_view said = base::trim_white_space(text);
  if (said.empty()) return nullptr;
  if (preview.preview_enabled()) {
    emit_engine(app, preview.preview_reply(said));
    return nullptr;
  }
  if (auto controls = running(app)) engine::controls_reply(*controls, said);
  return nullptr;
}

app::core::CommandResult retranslate_body(app::core::App& app, std::uint64_t id,
                                          const std::optional<std::string>& source,
                                          const app::core::MeetingPreview& preview) {
  nearby_line_retranslating(app, id);  // in every case: its viewers mark the line at once
  if (preview.preview_enabled()) {
    emit_engine(app, on_engine_event(engine::Event::NotRetranslated{
                         .id = id, .reason = engine::NotRetranslatedReason::NoStrongerModel}));
    return nullptr;
  }
  if (auto controls = running(app)) {
    if (source && !source->empty()) {
      engine::controls_retranslate_text(*controls, id, *source);
    } else {
      engine::controls_retranslate(*controls, id);
    }
  }
  return nullptr;
}

app::core::CommandResult take_notes_body(app::core::App& app, const app::core::MeetingPreview& preview) {
  if (preview.preview_enabled()) {
    emit_engine(app, on_engine_event(engine::Event::Notice{engine::Notice::NotesReady{}}));
    return nullptr;
  }
  if (auto controls = running(app)) engine::controls_take_notes(*controls);
  return nullptr;
}

app::core::CommandResult set_consent_command(const app::core::CommandContext& call) {
  if (auto controls = running(call.app)) {
    engine::controls_set_consent(*controls, call.args.flag("voices"), call.args.flag("names"));
  }
  return nullptr;
}

app::core::CommandResult name_speaker_command(const app::core::CommandContext& call) {
  const std::uint32_t speaker = call.args.u32("speaker");
  std::optional<std::string> name = speaker_name_prepare(call.args.optional_text("name"));
  if (auto controls = running(call.app)) engine::controls_name_speaker(*controls, speaker, std::move(name));
  return nullptr;
}

app::core::CommandResult merge_speakers_command(const app::core::CommandContext& call) {
  if (auto controls = running(call.app)) {
    engine::controls_merge_speakers(*controls, call.args.u32("retired"), call.args.u32("kept"));
  }
  return nullptr;
}

app::core::CommandResult speaker_voice_command(const app::core::CommandContext& call) {
  return name_or_null(app::core::speaker_voice_name(call.state().engine, call.args.u32("speaker")));
}

app::core::CommandResult next_speaker_voice_command(const app::core::CommandContext& call) {
  return name_or_null(app::core::next_speaker_voice_name(call.state().engine, call.args.u32("speaker")));
}

app::core::CommandResult reply_command(const app::core::CommandContext& call) {
  return reply_body(call.app, call.args.text("text"), app::core::program_preview(call.app));
}

app::core::CommandResult retranslate_command(const app::core::CommandContext& call) {
  return retranslate_body(call.app, call.args.u64("id"), call.args.optional_text("source"),
                          app::core::program_preview(call.app));
}

app::core::CommandResult take_notes_command(const app::core::CommandContext& call) {
  return take_notes_body(call.app, app::core::program_preview(call.app));
}

// `had` only goes into the trace: the page merges the whole list with the lines it holds.
app::core::CommandResult missed_lines_command(const app::core::CommandContext& call) {
  const app::core::KeptLines kept = call.state().kept_lines.copy();
  json out = json::array();
  for (const auto& [id, line] : kept.lines) out.push_back(line);
  catch_up_trace(call.args.optional_u64("had"), kept.lines.size());
  return out;
}

app::core::CommandResult set_read_aloud_command(const app::core::CommandContext& call) {
  engine::store_flag(call.state().engine.cells().read_aloud_on, call.args.flag("on"));
  return nullptr;
}

app::core::CommandResult read_aloud_counts_command(const app::core::CommandContext& call) {
  const std::optional<speech::SpeechCounts> counts = app::core::whisper_counts_read(call.state().engine);
  if (!counts) return nullptr;
  return json{
      {"given", counts->given}, {"read", counts->read}, {"skipped", counts->skipped}, {"failed", counts->failed}};
}

}  // namespace tavro::app::engine_host
