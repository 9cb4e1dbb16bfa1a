#include "engine_host/program_followers.h"

#include <algorithm>

#include "core/app.h"
#include "core/assist_hooks.h"
#include "core/state/my_speech.h"
#include "core/state/status_slots.h"
#include "meeting/ended/ended_card.h"
#include "meeting/record/meeting_record.h"
#include "privacy/personal.h"

namespace tavro::app::engine_host {

std::optional<nlohmann::json> ProgramFollowers::personal_masked(const nlohmann::json& payload, bool mask) {
  return privacy::personal_masked(payload, mask);
}

void ProgramFollowers::nearby_room_reset(bool closed) { app::core::set_confirmation_input(app_, closed); }

void ProgramFollowers::nearby_room_apply(const nlohmann::json& payload) { app::core::nearby_room_apply(app_, payload); }

void ProgramFollowers::phones_room_apply(nlohmann::json& payload, bool mask) {
  app::core::phones_room_apply(app_, payload, mask);
}

void ProgramFollowers::my_speech_meeting_check(bool meeting) { app::core::my_speech_meeting_check(app_, meeting); }

void ProgramFollowers::camera_caption_event(const nlohmann::json& payload) {
  app::core::camera_caption_event(app_.state(), payload);
}

void ProgramFollowers::current_pair_note(const engine::LanguagePair& pair) {
  (void)app::core::my_speech_pack_update(*app_.state().assist.my_speech.pack, pair.source);
}

void ProgramFollowers::notes_saving_announce() { meeting::notes_saving_announce(app_); }

void ProgramFollowers::meeting_record_start(std::uint64_t start_ms, const std::optional<std::string>& language) {
  meeting::meeting_record_start(app_, start_ms, language);
}

void ProgramFollowers::saved_notes_take_event(const nlohmann::json& payload) {
  meeting::saved_notes_take_event(app_, payload);
}

void ProgramFollowers::notes_record_reset() { meeting::notes_record_reset(app_); }

nlohmann::json ProgramFollowers::notes_status() { return meeting::notes_status(app_); }

std::optional<nlohmann::json> ProgramFollowers::notes_translation_for(const nlohmann::json& final_notes) {
  return meeting::notes_translation_for(app_, final_notes);
}

nlohmann::json ProgramFollowers::notes_marks_json() { return meeting::notes_marks_json(app_); }

std::optional<KeptLineRecords> ProgramFollowers::kept_lines_copy() { return meeting::kept_lines_copy(app_); }

bool ProgramFollowers::ended_card_offer(const CardOffer& offer) {
  return meeting::ended_card_offer(app_, {.final_notes = offer.final_notes,
                                          .marks = offer.marks,
                                          .translation = offer.translated_notes,
                                          .start_ms = offer.start_ms,
                                          .saved = offer.notes_on,
                                          .ask = offer.allowed});
}

void ProgramFollowers::materials_clear() {
  if (const auto& clear = app_.context_hooks().materials_clear) clear(app_);
}

void ProgramFollowers::subtitles_start_at(std::uint64_t start_ms) {
  if (const auto& hook = app_.viewing_hooks().subtitles_start_at) hook(app_, start_ms);
}

void ProgramFollowers::subtitles_keep_line(const nlohmann::json& payload) {
  if (const auto& hook = app_.viewing_hooks().subtitles_keep_line) hook(app_, payload);
}

void ProgramFollowers::subtitles_keeping_emit() {
  if (const auto& hook = app_.viewing_hooks().subtitles_keeping_emit) hook(app_);
}

void ProgramFollowers::packs_used_add(const std::string& pack_id) {
  // Only the host thread adds, so the copy cannot miss another add.
  std::vector<std::string> ids = app_.state().heard_packs.copy();
  if (std::ranges::find(ids, pack_id) != ids.end()) return;
  ids.push_back(pack_id);
  app_.state().heard_packs.replace(std::move(ids));
}

void ProgramFollowers::usage_note_event(const nlohmann::json& payload) {
  if (const auto& hook = app_.usage_hooks().take_event) hook(payload);
}

bool ProgramFollowers::usage_counting() {
  const auto& hook = app_.usage_hooks().counting;
  return hook && hook();
}

void ProgramFollowers::usage_session_end() {
  if (const auto& hook = app_.usage_hooks().session_end) hook();
}

void ProgramFollowers::run_notice_note(const nlohmann::json& payload) {
  if (const auto& hook = app_.health_hooks().event_record) hook(app_, payload);
}

void ProgramFollowers::run_event_note(const nlohmann::json& payload) {
  if (const auto& hook = app_.health_hooks().event_note) hook(app_, payload);
}

std::optional<std::uint64_t> ProgramFollowers::running_marker_write(std::uint8_t mode) {
  const auto& hook = app_.health_hooks().marker_write;
  if (!hook) return std::nullopt;
  return hook(mode);
}

void ProgramFollowers::running_marker_end(std::uint64_t session) {
  if (const auto& hook = app_.health_hooks().marker_end) hook(session);
}

}  // namespace tavro::app::engine_host
