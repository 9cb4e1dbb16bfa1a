// HostFollowers: the features that follow a meeting through its engine host, each operation under the name
// its owner gives it: the rooms of the phones and of the nearby sharing server, saved notes and the meeting
// record, kept subtitles, my speech and the virtual camera, the language pair in use, the run and usage records, and
// the masking of personal data. The host calls them from its thread, in the order its start, its passes and its end
// say.
//
//   followers.nearby_room_reset(false);
//   followers.saved_notes_take_event(payload);
//   if (auto masked = followers.personal_masked(payload, mask)) followers.nearby_room_apply(*masked);
//
// The program's set is ProgramFollowers ("engine_host/program_followers.h"), which keeps NoFollowers' answers
// where it has nothing to do. NoFollowers does nothing and answers "nothing", "off" or "not shown";
// tests use the recording fake ("engine_host/testing/recording_followers.h").
// A follower that fails (throws) is dropped for that call: the host writes one line to stderr and goes on.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/services/language_pair.h"

namespace tavro::app::engine_host {

// KeptLineRecords: the meeting's kept lines, by line id.
using KeptLineRecords = std::map<std::uint64_t, nlohmann::json>;

// CardOffer: what the end-of-meeting card is offered with.
struct CardOffer {
  std::optional<nlohmann::json> final_notes;       // the closing notes payload, or none
  nlohmann::json marks;                            // the meeting's marked moments (an array)
  std::optional<nlohmann::json> translated_notes;  // the translated notes laid over the final notes, or none
  std::uint64_t start_ms = 0;                      // the closing details: the meeting's start time
  bool notes_on = false;                           // notes are being taken
  bool allowed = false;                            // the card may show
};

// UsageRun: a usage run started by usage_run_start.
struct UsageRun {
  std::uint64_t id = 0;
};

class HostFollowers {
 public:
  virtual ~HostFollowers() = default;

  // --- the nearby sharing server and the phones server ---
  // nearby_room_reset: the nearby share's confirmation cards emptied and closed to the input (`closed`: a
  // recording, or the end of the engine's events) or opened to it; the rooms keep their lines.
  virtual void nearby_room_reset(bool closed) = 0;
  virtual void nearby_room_apply(const nlohmann::json& payload) = 0;
  // phones_room_apply: called first with each payload; it may add "device" (the name of the phone that was
  // speaking), which every later follower and the windows then see.
  virtual void phones_room_apply(nlohmann::json& payload, bool mask) = 0;

  // --- meeting context: masking and materials ---
  // personal_masked: with `mask`, a copy of the payload with personal data masked; none when masking is off.
  virtual std::optional<nlohmann::json> personal_masked(const nlohmann::json& payload, bool mask) = 0;
  // materials_clear: a meeting ended: its corrections of misheard terms end with it.
  virtual void materials_clear() = 0;

  // --- meetings and saved notes ---
  virtual void notes_saving_announce() = 0;
  virtual void meeting_record_start(std::uint64_t start_ms, const std::optional<std::string>& language) = 0;
  virtual void saved_notes_take_event(const nlohmann::json& payload) = 0;
  // notes_record_reset: the meeting record starts afresh (a new session, or the meeting's end).
  virtual void notes_record_reset() = 0;
  virtual void packs_used_add(const std::string& pack_id) = 0;
  // notes_status: the notes status object ({"on": ...} among its members).
  virtual nlohmann::json notes_status() = 0;
  virtual std::optional<nlohmann::json> notes_translation_for(const nlohmann::json& final_notes) = 0;
  virtual nlohmann::json notes_marks_json() = 0;
  // ended_card_offer: opens the end-of-meeting card when allowed and there is something to show; whether it
  // was shown.
  virtual bool ended_card_offer(const CardOffer& offer) = 0;
  virtual std::optional<KeptLineRecords> kept_lines_copy() = 0;
  // meeting_lifecycle: the answering phase after the meeting that started at `start_ms` is over.
  virtual void meeting_lifecycle(std::uint64_t start_ms) = 0;

  // --- viewing: kept subtitles ---
  virtual void subtitles_start_at(std::uint64_t start_ms) = 0;
  virtual void subtitles_keep_line(const nlohmann::json& payload) = 0;
  virtual void subtitles_keeping_emit() = 0;

  // --- assist ---
  virtual void my_speech_meeting_check(bool meeting) = 0;
  // camera_caption_event: the meeting's caption events reach the virtual camera's caption while it runs (the
  // masked copy when masking gives one: others see the camera).
  virtual void camera_caption_event(const nlohmann::json& payload) = 0;
  // current_pair_note: the language pair of a line, kept as the pair in use when it differs.
  virtual void current_pair_note(const engine::LanguagePair& pair) = 0;

  // --- run reports and usage ---
  // run_notice_note: the payload into the recent events log; run_event_note: then into the run file.
  virtual void run_notice_note(const nlohmann::json& payload) = 0;
  virtual void run_event_note(const nlohmann::json& payload) = 0;
  // running_marker_write: a session's first "listening" state (mode as usage_run_start's): the running
  // marker written; its session number, or none when no marker is kept.
  virtual std::optional<std::uint64_t> running_marker_write(std::uint8_t mode) = 0;
  // running_marker_end: the session that running_marker_write numbered ended its events.
  virtual void running_marker_end(std::uint64_t session) = 0;
  virtual void usage_note_event(const nlohmann::json& payload) = 0;
  // usage_counting: whether the user allows usage counting.
  virtual bool usage_counting() = 0;
  // usage_run_start: mode 0 meeting online, 1 meeting in a room, 2 viewing, 3 talk.
  virtual std::optional<UsageRun> usage_run_start(std::uint8_t mode) = 0;
  virtual void usage_run_end(const UsageRun& run) = 0;
  virtual void usage_session_end() = 0;
};

// NoFollowers: followers that follow nothing: nothing happens, nothing is shown, counting is off.
class NoFollowers : public HostFollowers {
 public:
  void nearby_room_reset(bool) override {}
  void nearby_room_apply(const nlohmann::json&) override {}
  void phones_room_apply(nlohmann::json&, bool) override {}
  std::optional<nlohmann::json> personal_masked(const nlohmann::json&, bool) override { return std::nullopt; }
  void materials_clear() override {}
  void notes_saving_announce() override {}
  void meeting_record_start(std::uint64_t, const std::optional<std::string>&) override {}
  void saved_notes_take_event(const nlohmann::json&) override {}
  void notes_record_reset() override {}
  void packs_used_add(const std::string&) override {}
  nlohmann::json notes_status() override { return {{"on", false}}; }
  std::optional<nlohmann::json> notes_translation_for(const nlohmann::json&) override { return std::nullopt; }
  nlohmann::json notes_marks_json() override { return nlohmann::json::array(); }
  bool ended_card_offer(const CardOffer&) override { return false; }
  std::optional<KeptLineRecords> kept_lines_copy() override { return std::nullopt; }
  void meeting_lifecycle(std::uint64_t) override {}
  void subtitles_start_at(std::uint64_t) override {}
  void subtitles_keep_line(const nlohmann::json&) override {}
  void subtitles_keeping_emit() override {}
  void my_speech_meeting_check(bool) override {}
  void camera_caption_event(const nlohmann::json&) override {}
  void current_pair_note(const engine::LanguagePair&) override {}
  void run_notice_note(const nlohmann::json&) override {}
  void run_event_note(const nlohmann::json&) override {}
  std::optional<std::uint64_t> running_marker_write(std::uint8_t) override { return std::nullopt; }
  void running_marker_end(std::uint64_t) override {}
  void usage_note_event(const nlohmann::json&) override {}
  bool usage_counting() override { return false; }
  std::optional<UsageRun> usage_run_start(std::uint8_t) override { return std::nullopt; }
  void usage_run_end(const UsageRun&) override {}
  void usage_session_end() override {}
};

}  // namespace tavro::app::engine_host
