// ProgramFollowers: the program's followers of a meeting (program_host_services gives them to every host).
// Each operation calls its feature's body; an operation whose feature is not built yet answers as NoFollowers
// does. So far built: the masking of personal details (personal_masked).
//
//   HostServices services{..., .followers = std::make_shared<ProgramFollowers>(), ...};
//
// Any thread; the operations hold no state of their own.
#pragma once

#include "engine_host/host_followers.h"

namespace tavro::app::engine_host {

class ProgramFollowers final : public HostFollowers {
 public:
  void nearby_room_reset(bool shared_audio) override;
  void nearby_room_apply(const nlohmann::json& payload) override;
  void phones_room_apply(const nlohmann::json& payload, bool mask) override;
  // personal_masked: with `mask`, the payload's copy with every personal detail in its strings masked; none
  // without, so that the host uses the payload itself.
  std::optional<nlohmann::json> personal_masked(const nlohmann::json& payload, bool mask) override;
  void materials_clear() override;
  void notes_saving_announce() override;
  void meeting_record_start(std::uint64_t start_ms, const std::optional<std::string>& language) override;
  void saved_notes_take_event(const nlohmann::json& payload) override;
  void packs_used_add(const std::string& pack_id) override;
  nlohmann::json notes_status() override;
  std::optional<nlohmann::json> notes_translation_for(const nlohmann::json& final_notes) override;
  nlohmann::json notes_marks_json() override;
  bool ended_card_offer(const CardOffer& offer) override;
  std::optional<KeptLineRecords> kept_lines_copy() override;
  void meeting_lifecycle(std::uint64_t start_ms) override;
  void subtitles_start_at(std::uint64_t start_ms) override;
  void subtitles_keep_line(const nlohmann::json& payload) override;
  void subtitles_keeping_emit() override;
  void my_speech_meeting_check(bool meeting) override;
  void current_pair_note(const engine::LanguagePair& pair) override;
  void run_notice_note(const nlohmann::json& payload) override;
  void run_event_note(const nlohmann::json& payload) override;
  void usage_note_event(const nlohmann::json& payload) override;
  bool usage_counting() override;
  std::optional<UsageRun> usage_run_start(std::uint8_t mode) override;
  void usage_run_end(const UsageRun& run) override;
  void usage_session_end() override;

 private:
  NoFollowers none_;  // the answers of the features not built yet
};

}  // namespace tavro::app::engine_host
