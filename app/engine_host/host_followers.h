// HostFollowers: what a meeting's start and end ask of the features that follow it through its engine host,
// each operation under the name its owner gives it: the nearby share's confirmation gate, saved notes and the
// meeting record with the end-of-meeting card, the meeting's material, kept subtitles and my speech. The host
// calls them from its thread, in the order its start and its end say. The meeting's engine events go to the
// event followers instead ("core/engine_slot/event_followers.h"), which the features register themselves.
//
//   followers.nearby_room_reset(false);
//   followers.meeting_record_start(start_ms, "ko");
//
// The program's set is ProgramFollowers ("engine_host/program_followers.h"), which keeps NoFollowers' answers
// where it has nothing to do. NoFollowers does nothing and answers "nothing", "off" or "not shown";
// tests use the recording fake ("engine_host/testing/recording_followers.h").
// A follower that fails (throws) is dropped for that call: the host writes one line to the log and goes on
// (follower_do, follower_ask).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/engine_slot/event_followers.h"

namespace tavro::app::engine_host {

using app::core::follower_ask;
using app::core::follower_do;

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

class HostFollowers {
 public:
  virtual ~HostFollowers() = default;

  // --- the nearby sharing server ---
  // nearby_room_reset: the nearby share's confirmation cards emptied and closed to the input (`closed`: a
  // recording, or the end of the engine's events) or opened to it; the rooms keep their lines.
  virtual void nearby_room_reset(bool closed) = 0;

  // --- the meeting's material ---
  // materials_clear: a meeting ended: its corrections of misheard terms end with it.
  virtual void materials_clear() = 0;

  // --- meetings and saved notes ---
  virtual void notes_saving_announce() = 0;
  virtual void meeting_record_start(std::uint64_t start_ms, const std::optional<std::string>& language) = 0;
  // notes_record_reset: the meeting record starts afresh (a new session, or the meeting's end).
  virtual void notes_record_reset() = 0;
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
  virtual void subtitles_keeping_emit() = 0;

  // --- assist ---
  virtual void my_speech_meeting_check(bool meeting) = 0;
};

// NoFollowers: followers that follow nothing: nothing happens, nothing is shown.
class NoFollowers : public HostFollowers {
 public:
  void nearby_room_reset(bool) override {}
  void materials_clear() override {}
  void notes_saving_announce() override {}
  void meeting_record_start(std::uint64_t, const std::optional<std::string>&) override {}
  void notes_record_reset() override {}
  nlohmann::json notes_status() override { return {{"on", false}}; }
  std::optional<nlohmann::json> notes_translation_for(const nlohmann::json&) override { return std::nullopt; }
  nlohmann::json notes_marks_json() override { return nlohmann::json::array(); }
  bool ended_card_offer(const CardOffer&) override { return false; }
  std::optional<KeptLineRecords> kept_lines_copy() override { return std::nullopt; }
  void meeting_lifecycle(std::uint64_t) override {}
  void subtitles_start_at(std::uint64_t) override {}
  void subtitles_keeping_emit() override {}
  void my_speech_meeting_check(bool) override {}
};

}  // namespace tavro::app::engine_host
