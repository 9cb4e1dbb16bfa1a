// ProgramFollowers: the program's followers of a meeting's start and end (program_host_services gives them to
// every host). Each operation calls its feature's body; meeting_lifecycle keeps NoFollowers' answer (the ended
// card's questions close in the host, ended_ask_close). The features: the nearby share's confirmation gate
// (nearby_room_reset, through SharingHooks), the meeting record with its saved notes
// ("meeting/record/meeting_record.h"), the end of a meeting's corrections (materials_clear), the end-of-meeting
// card (ended_card_offer), the kept subtitles (subtitles_start_at and subtitles_keeping_emit, through the App's
// ViewingHooks) and my speech (my_speech_meeting_check, through the App's AssistHooks). The meeting's engine
// events go to the program's event followers instead ("program/program_followers.h").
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

  // nearby_room_reset: the confirmation gate closed (`closed`) or opened for the input now heard.
  void nearby_room_reset(bool closed) override;

  void notes_saving_announce() override;
  void meeting_record_start(std::uint64_t start_ms, const std::optional<std::string>& language) override;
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
  void subtitles_keeping_emit() override;

  // my_speech_meeting_check: my speech follows the meeting's session (the assist hook of that name).
  void my_speech_meeting_check(bool meeting) override;

 private:
  app::core::App& app_;
};

}  // namespace tavro::app::engine_host
