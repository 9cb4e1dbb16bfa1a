// ProgramFollowers: the program's followers of a meeting (program_host_services gives them to every host).
// Each operation calls its feature's body; usage_run_start and usage_run_end keep NoFollowers' answers (the
// usage records count language pairs, not runs), and so does meeting_lifecycle (the ended card's questions
// close in the host, ended_ask_close). The features: the masking of personal details
// (personal_masked), the nearby share's room and its confirmation gate (nearby_room_apply, nearby_room_reset,
// through SharingHooks), the phones server's room and event queue (phones_room_apply, through SharingHooks), the
// meeting record with its saved notes ("meeting/record/meeting_record.h") the end of a meeting's corrections
// (materials_clear), the end-of-meeting card (ended_card_offer) and the glossary packs the session turned on
// (packs_used_add, into AppState::heard_packs), and the kept subtitles (the three subtitles_ operations, through the
// App's ViewingHooks), and the usage records' pair clock (usage_note_event, usage_counting, usage_session_end,
// through UsageHooks), and the virtual camera's caption (camera_caption_event, the core's camera slot).
//
//   HostServices services{..., .followers = std::make_shared<ProgramFollowers>(app), ...};
//
// Any thread; the operations hold no state of their own (the meeting record is the App's).
#pragma once

#include "engine_host/host_followers.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::engine_host {

class ProgramFollowers final : public NoFollowers {
 public:
  // ProgramFollowers: over `app`, whose AppState is registered; the App outlives the followers.
  explicit ProgramFollowers(app::core::App& app) : app_(app) {}

  // personal_masked: with `mask`, the payload's copy with every personal detail in its strings masked; none
  // without, so that the host uses the payload itself.
  std::optional<nlohmann::json> personal_masked(const nlohmann::json& payload, bool mask) override;

  // nearby_room_reset: the confirmation gate closed (`closed`) or opened for the input now heard.
  void nearby_room_reset(bool closed) override;
  void nearby_room_apply(const nlohmann::json& payload) override;
  // phones_room_apply: the phones server's room and event queue (SharingHooks), which may name the speaking
  // phone in the payload's "device".
  void phones_room_apply(nlohmann::json& payload, bool mask) override;

  void notes_saving_announce() override;
  void meeting_record_start(std::uint64_t start_ms, const std::optional<std::string>& language) override;
  void saved_notes_take_event(const nlohmann::json& payload) override;
  void notes_record_reset() override;
  nlohmann::json notes_status() override;
  std::optional<nlohmann::json> notes_translation_for(const nlohmann::json& final_notes) override;
  nlohmann::json notes_marks_json() override;
  std::optional<KeptLineRecords> kept_lines_copy() override;
  // ended_card_offer: the end-of-meeting card ("meeting/ended/ended_card.h"), saved as notes_on says. `allowed`
  // (card_may_show) says whether questions may be asked: without it the card is still made, with "ask" false.
  bool ended_card_offer(const CardOffer& offer) override;

  // materials_clear: the meeting that ended took its corrections with it (ContextHooks::materials_clear); the
  // pasted material and the calendar event stay until the user clears them.
  void materials_clear() override;

  // The kept subtitles' followers: the App's ViewingHooks, each nothing when its hook is empty.
  void subtitles_start_at(std::uint64_t start_ms) override;
  void subtitles_keep_line(const nlohmann::json& payload) override;
  void subtitles_keeping_emit() override;

  // my_speech_meeting_check: my speech follows the meeting's session (the assist hook of that name).
  void my_speech_meeting_check(bool meeting) override;
  // camera_caption_event: the caption of a running virtual camera (the core's camera slot).
  void camera_caption_event(const nlohmann::json& payload) override;
  // current_pair_note: the line's heard language refreshes my speech's pack slot (my_speech_pack_update).
  void current_pair_note(const engine::LanguagePair& pair) override;

  // packs_used_add: `pack_id` joins AppState::heard_packs unless it is there.
  void packs_used_add(const std::string& pack_id) override;

  // The usage records' followers: the App's UsageHooks (each nothing, or off, when its hook is empty). They
  // count language pairs, not runs: usage_run_start and usage_run_end keep NoFollowers' answers.
  void usage_note_event(const nlohmann::json& payload) override;
  bool usage_counting() override;
  void usage_session_end() override;

  // The program's records of its own health (the App's HealthHooks): the recent events log, the run file,
  // and the running marker of a listening session.
  void run_notice_note(const nlohmann::json& payload) override;
  void run_event_note(const nlohmann::json& payload) override;
  std::optional<std::uint64_t> running_marker_write(std::uint8_t mode) override;
  void running_marker_end(std::uint64_t session) override;

 private:
  app::core::App& app_;
};

}  // namespace tavro::app::engine_host
