#include "engine_host/event_fanout.h"

#include <utility>
#include <variant>

#include "base/log.h"
#include "base/text.h"
#include "core/app.h"
#include "core/program_settings/program_changes.h"
#include "core/state/kept_lines.h"
#include "engine_host/line_ids.h"
#include "engine_host/payloads/event_payload.h"
#include "engine_host/payloads/payload_builders.h"
#include "engine_host/payloads/state_payloads.h"
#include "engine_host/trace/trace_log.h"
#include "settings/languages/languages.h"
#include "settings/languages/video_language.h"
#include "settings/speed.h"

namespace tavro::app::engine_host {
namespace {

using engine::Event;
using engine::Notice;
using engine::NoticeKind;
using engine::SessionStatus;
using nlohmann::json;

const Notice* notice_of(const Event& event) {
  const auto* notice = std::get_if<Event::Notice>(&event.value);
  return notice ? &notice->notice : nullptr;
}

bool notice_is(const Event& event, NoticeKind kind) {
  const Notice* notice = notice_of(event);
  return notice != nullptr && engine::notice_kind(*notice) == kind;
}

// slow_recognition: the notices that tell recognition does not keep up.
bool slow_recognition(const Event& event) {
  return notice_is(event, NoticeKind::RecognitionSlow) || notice_is(event, NoticeKind::AudioDropped) ||
         notice_is(event, NoticeKind::FallingBehind);
}

template <class S>
bool status_is(const Event& event) {
  const auto* status = std::get_if<Event::Status>(&event.value);
  return status != nullptr && std::holds_alternative<S>(status->status.value);
}

bool string_member_is(const json& payload, const char* key, std::string_view value) {
  const auto found = payload.find(key);
  return found != payload.end() && found->is_string() && found->get_ref<const std::string&>() == value;
}

bool notes_have_content(const engine::MeetingNotes& notes) {
  return (notes.summary && !base::trim(notes.summary->text).empty()) || !notes.decisions.empty() ||
         !notes.actions.empty();
}

}  // namespace

void follower_failed(std::string_view what, std::string_view error) {
  base::log_line("engine host", std::string(what) + " failed: " + std::string(error));
}

bool cpu_translation_slow_check(CpuTranslationSlow& state, const Event& event, std::string_view build,
                                const settings::Settings& settings) {
  const Notice* notice = notice_of(event);
  if (notice == nullptr) return false;
  bool due = false;
  if (slow_recognition(event)) {
    due = state.cpu_build_noted;
  } else if (const auto* speed = std::get_if<Notice::TranslationSpeed>(&notice->value)) {
    due = speed->tier == engine::SpeedTier::Slow && state.cpu_build_noted;
  } else if (const auto* ready = std::get_if<Notice::TranslationReady>(&notice->value)) {
    const bool cloud =
        settings.translation == "cloud" && (settings.caption_language != "same" || settings.profile == "talk");
    const bool recorded_slow = settings::speed_reading_current(settings) && settings.speed_tier == "slow";
    if (cloud || ready->backend != std::optional<std::string>("cpu")) {
      state.cpu_build_noted = false;
      return false;
    }
    state.cpu_build_noted = build != "cpu";
    due = recorded_slow && state.cpu_build_noted;
  }
  if (!due || state.told) return false;
  state.told = true;
  return true;
}

engine::MeetingNotes final_notes_kept(const std::optional<engine::MeetingNotes>& kept,
                                      const engine::MeetingNotes& final) {
  if (!notes_have_content(final) && kept && notes_have_content(*kept)) return *kept;
  return final;
}

std::uint8_t usage_mode(const settings::Settings& settings) {
  if (settings.profile == "talk") return 3;
  if (settings.profile == "viewing") return 2;
  return settings.mode == "room" ? 1 : 0;
}

HostFanout::HostFanout(app::core::App& app, HostFollowers& followers, const app::core::HostCells& cells,
                       std::uint64_t run, FanoutSetup setup)
    : app_(app),
      followers_(followers),
      cells_(cells),
      run_(run),
      recognizer_(std::move(setup.recognizer)),
      build_(std::move(setup.build)) {
  state_.cpu_recognition_armed = setup.cpu_recognition_armed;
  state_.notes_flag = setup.notes_flag;
}

void HostFanout::emit(const json& payload) { (void)app_.emitter().emit_all("engine", payload); }

void HostFanout::fanout_handle(const Event& event) {
  // Kinds handled apart.
  if (const auto* heard = std::get_if<Event::Heard>(&event.value)) {
    lang_unsure_heard(state_.unsure, *heard);
    const json payload = on_engine_event(event);
    follower_do("subtitles_keep_line", [&] { followers_.subtitles_keep_line(payload); });
    return;
  }
  if (std::holds_alternative<Event::Timing>(event.value)) {
    const json payload = on_engine_event(event);
    trace_event(payload);
    emit(payload);
    return;
  }

  const settings::Settings settings = app_.state().settings_in_force();
  // Steps before the common path.
  if (const auto* notes = std::get_if<Event::Notes>(&event.value)) {
    state_.kept_notes = notes->notes;
    state_.notes_flag = true;
  } else if (const auto* final = std::get_if<Event::FinalNotes>(&event.value); final && state_.finishing) {
    state_.kept_notes = final_notes_kept(state_.kept_notes, final->notes);
    state_.leave = true;
  } else if (notice_is(event, NoticeKind::NotesReady)) {
    state_.notes_flag = true;
  } else if (const auto* line = std::get_if<Event::Line>(&event.value); line && settings.profile != "viewing") {
    follower_do("current_pair_note",
                [&] { followers_.current_pair_note({.source = line->pair.source, .target = line->pair.target}); });
  }

  if (const auto* line = std::get_if<Event::Line>(&event.value)) read_aloud_say(*line);
  json payload = on_engine_event(event);
  complete(event, payload, settings);
  follow(payload, settings, std::holds_alternative<Event::Status>(event.value));
  emit(payload);
  one_time_notices(event, settings);

  if (const Notice* notice = notice_of(event)) {
    if (const auto* pack = std::get_if<Notice::PackOn>(&notice->value)) {
      follower_do("packs_used_add", [&] { followers_.packs_used_add(pack->id); });
    } else if (const auto* detected = std::get_if<Notice::LanguageDetected>(&notice->value)) {
      (void)app::core::heard_language_follow(app_, detected->language);
    }
  }
}

void HostFanout::read_aloud_say(const Event::Line& line) {
  if (speaking_ == nullptr || !engine::flag_is_set(cells_.read_aloud_on)) return;
  if (line.via == engine::LineVia::Refined || line.via == engine::LineVia::Retranslated) return;
  speaking_->speech_output_say(line.target, line.pair.target, line.speaker);
}

void HostFanout::complete(const Event& event, json& payload, const settings::Settings& settings) {
  event_id_mark(payload, *cells_.next_line_id);
  payload = failed_recognizer_mark(recognizer_, std::move(payload));
  lang_unsure_mark(state_.unsure, event, payload);
  if (status_is<SessionStatus::Paused>(event) && engine::flag_is_set(cells_.connected_hold) &&
      !engine::flag_is_set(cells_.paused)) {
    payload = state_event_payload();
  }
  if (const Notice* notice = notice_of(event)) {
    if (const auto* speed = std::get_if<Notice::TranslationSpeed>(&notice->value)) {
      const app::core::SpeedTierAnswer answer = app::core::record_speed_tier(app_, speed->tier);
      payload["settled"] = answer.settled;
      payload["offer_cloud"] = answer.offer_cloud;
    }
  }
  if (status_is<SessionStatus::Listening>(event)) {
    if (auto basis = settings::language_basis(settings)) payload["video_language"] = std::move(*basis);
  }
  if (string_member_is(payload, "state", "listening")) {
    const translate::LanguagePack pack = settings::effective_languages(settings);
    payload["languages"] = languages_payload(settings, {.source = pack.source, .target = pack.target});
    if (!state_.marker_asked) {
      state_.marker_asked = true;
      state_.marker_session = follower_ask(
          "running_marker_write", [&] { return followers_.running_marker_write(usage_mode(settings)); },
          std::optional<std::uint64_t>());
    }
    if (!state_.usage_run) {
      state_.usage_run = follower_ask(
          "usage_run_start", [&] { return followers_.usage_run_start(usage_mode(settings)); },
          std::optional<UsageRun>());
    }
  }
}

void HostFanout::follow(json& payload, const settings::Settings& settings, bool status) {
  follower_do("run_notice_note", [&] { followers_.run_notice_note(payload); });
  follower_do("run_event_note", [&] { followers_.run_event_note(payload); });
  follower_do("usage_note_event", [&] { followers_.usage_note_event(payload); });
  const bool mask = settings.mask_personal;
  follower_do("phones_room_apply", [&] { followers_.phones_room_apply(payload, mask); });
  std::optional<json> masked = follower_ask(
      "personal_masked", [&] { return followers_.personal_masked(payload, mask); }, std::optional<json>());
  follower_do("nearby_room_apply", [&] { followers_.nearby_room_apply(masked ? *masked : payload); });
  follower_do("camera_caption_event", [&] { followers_.camera_caption_event(masked ? *masked : payload); });
  follower_do("saved_notes_take_event", [&] { followers_.saved_notes_take_event(payload); });
  follower_do("subtitles_keep_line", [&] { followers_.subtitles_keep_line(payload); });
  trace_event(payload);
  // The application's own records of the state and the lines keep the masked copy when masking gives one;
  // the pages still get the payload (they hide the details themselves and can show them).
  if (status) cells_.status->replace(masked ? *masked : payload);
  app_.state().kept_lines.with([&](app::core::KeptLines& lines) noexcept {
    app::core::kept_lines_add(lines, run_, payload);  // the payload gets its run
    if (masked) app::core::kept_lines_add(lines, run_, *masked);
  });
}

void HostFanout::one_time_notices(const Event& event, const settings::Settings& settings) {
  if (state_.cpu_recognition_armed && slow_recognition(event)) {
    state_.cpu_recognition_armed = false;
    emit({{"kind", "notice"}, {"notice", "cpu-recognition-slow"}});
  }
  if (cpu_translation_slow_check(state_.cpu_translation, event, build_, settings)) {
    emit({{"kind", "notice"}, {"notice", "cpu-translation-slow"}, {"build", build_}});
  }
  if (status_is<SessionStatus::Listening>(event) && settings::assumed_english(settings)) {
    emit({{"kind", "notice"}, {"notice", "korean-offer"}});
  }
}

}  // namespace tavro::app::engine_host
