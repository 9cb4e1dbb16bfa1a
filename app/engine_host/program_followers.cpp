#include "engine_host/program_followers.h"

#include "privacy/personal.h"

namespace tavro::app::engine_host {

using nlohmann::json;

// --- the nearby sharing server and the phones server ---
void ProgramFollowers::nearby_room_reset(bool shared_audio) { none_.nearby_room_reset(shared_audio); }
void ProgramFollowers::nearby_room_apply(const json& payload) { none_.nearby_room_apply(payload); }
void ProgramFollowers::phones_room_apply(const json& payload, bool mask) { none_.phones_room_apply(payload, mask); }

// --- meeting context: masking and materials ---
std::optional<json> ProgramFollowers::personal_masked(const json& payload, bool mask) {
  return privacy::personal_masked(payload, mask);
}
void ProgramFollowers::materials_clear() { none_.materials_clear(); }

// --- meetings and saved notes ---
void ProgramFollowers::notes_saving_announce() { none_.notes_saving_announce(); }
void ProgramFollowers::meeting_record_start(std::uint64_t start_ms, const std::optional<std::string>& language) {
  none_.meeting_record_start(start_ms, language);
}
void ProgramFollowers::saved_notes_take_event(const json& payload) { none_.saved_notes_take_event(payload); }
void ProgramFollowers::packs_used_add(const std::string& pack_id) { none_.packs_used_add(pack_id); }
json ProgramFollowers::notes_status() { return none_.notes_status(); }
std::optional<json> ProgramFollowers::notes_translation_for(const json& final_notes) {
  return none_.notes_translation_for(final_notes);
}
json ProgramFollowers::notes_marks_json() { return none_.notes_marks_json(); }
bool ProgramFollowers::ended_card_offer(const CardOffer& offer) { return none_.ended_card_offer(offer); }
std::optional<KeptLineRecords> ProgramFollowers::kept_lines_copy() { return none_.kept_lines_copy(); }
void ProgramFollowers::meeting_lifecycle(std::uint64_t start_ms) { none_.meeting_lifecycle(start_ms); }

// --- viewing: kept subtitles ---
void ProgramFollowers::subtitles_start_at(std::uint64_t start_ms) { none_.subtitles_start_at(start_ms); }
void ProgramFollowers::subtitles_keep_line(const json& payload) { none_.subtitles_keep_line(payload); }
void ProgramFollowers::subtitles_keeping_emit() { none_.subtitles_keeping_emit(); }

// --- assist ---
void ProgramFollowers::my_speech_meeting_check(bool meeting) { none_.my_speech_meeting_check(meeting); }
void ProgramFollowers::current_pair_note(const engine::LanguagePair& pair) { none_.current_pair_note(pair); }

// --- run reports and usage ---
void ProgramFollowers::run_notice_note(const json& payload) { none_.run_notice_note(payload); }
void ProgramFollowers::run_event_note(const json& payload) { none_.run_event_note(payload); }
void ProgramFollowers::usage_note_event(const json& payload) { none_.usage_note_event(payload); }
bool ProgramFollowers::usage_counting() { return none_.usage_counting(); }
std::optional<UsageRun> ProgramFollowers::usage_run_start(std::uint8_t mode) { return none_.usage_run_start(mode); }
void ProgramFollowers::usage_run_end(const UsageRun& run) { none_.usage_run_end(run); }
void ProgramFollowers::usage_session_end() { none_.usage_session_end(); }

}  // namespace tavro::app::engine_host
