// RecordingFollowers: HostFollowers for tests. Every call is kept in order as {name, detail}: the payload for
// the operations that take one, the arguments as a small object for the others. The answers are the test's
// to set; `failing` names operations that throw, to show that the host goes on without them. Any thread.
//
//   auto followers = std::make_shared<RecordingFollowers>();
//   followers->card_shown = true;
//   ... run a host ...
//   EXPECT_EQ(followers->names(), (std::vector<std::string>{"nearby_room_reset", "notes_saving_announce", ...}));
#pragma once

#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine_host/host_followers.h"

namespace tavro::app::engine_host::testing {

class RecordingFollowers final : public HostFollowers {
 public:
  struct Call {
    std::string name;
    nlohmann::json detail;
  };

  // --- answers (set before the host runs) ---
  std::optional<nlohmann::json> masked;                   // personal_masked's answer
  bool notes_on = false;                                  // notes_status's "on"
  std::optional<nlohmann::json> translated_notes;         // notes_translation_for's answer
  nlohmann::json marks = nlohmann::json::array();         // notes_marks_json's answer
  bool card_shown = false;                                // ended_card_offer's answer when allowed
  std::optional<KeptLineRecords> kept_lines;              // kept_lines_copy's answer
  bool counting = false;                                  // usage_counting's answer
  std::optional<UsageRun> usage_run = UsageRun{.id = 7};  // usage_run_start's answer
  std::optional<std::uint64_t> marker_session = 11;       // running_marker_write's answer
  std::set<std::string> failing;                          // operations that throw

  // calls: every call so far. names: their names. named: the calls of one name.
  std::vector<Call> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const Call& call : calls()) out.push_back(call.name);
    return out;
  }
  std::vector<nlohmann::json> named(const std::string& name) const {
    std::vector<nlohmann::json> out;
    for (const Call& call : calls()) {
      if (call.name == name) out.push_back(call.detail);
    }
    return out;
  }
  // last_offer: the last card offer made.
  std::optional<CardOffer> last_offer() const {
    std::lock_guard lock(mutex_);
    return offer_;
  }

  void nearby_room_reset(bool closed) override { note("nearby_room_reset", closed); }
  void nearby_room_apply(const nlohmann::json& payload) override { note("nearby_room_apply", payload); }
  void phones_room_apply(nlohmann::json& payload, bool mask) override {
    note("phones_room_apply", {{"payload", payload}, {"mask", mask}});
  }
  std::optional<nlohmann::json> personal_masked(const nlohmann::json& payload, bool mask) override {
    note("personal_masked", {{"payload", payload}, {"mask", mask}});
    return masked;
  }
  void materials_clear() override { note("materials_clear", nullptr); }
  void notes_saving_announce() override { note("notes_saving_announce", nullptr); }
  void meeting_record_start(std::uint64_t start_ms, const std::optional<std::string>& language) override {
    note("meeting_record_start",
         {{"start_ms", start_ms}, {"language", language ? nlohmann::json(*language) : nlohmann::json(nullptr)}});
  }
  void saved_notes_take_event(const nlohmann::json& payload) override { note("saved_notes_take_event", payload); }
  void notes_record_reset() override { note("notes_record_reset", nullptr); }
  void packs_used_add(const std::string& pack_id) override { note("packs_used_add", pack_id); }
  nlohmann::json notes_status() override {
    note("notes_status", nullptr);
    return {{"on", notes_on}};
  }
  std::optional<nlohmann::json> notes_translation_for(const nlohmann::json& final_notes) override {
    note("notes_translation_for", final_notes);
    return translated_notes;
  }
  nlohmann::json notes_marks_json() override {
    note("notes_marks_json", nullptr);
    return marks;
  }
  bool ended_card_offer(const CardOffer& offer) override {
    note("ended_card_offer", {{"allowed", offer.allowed}, {"notes_on", offer.notes_on}, {"start_ms", offer.start_ms}});
    std::lock_guard lock(mutex_);
    offer_ = offer;
    return offer.allowed && card_shown;
  }
  std::optional<KeptLineRecords> kept_lines_copy() override {
    note("kept_lines_copy", nullptr);
    return kept_lines;
  }
  void meeting_lifecycle(std::uint64_t start_ms) override { note("meeting_lifecycle", start_ms); }
  void subtitles_start_at(std::uint64_t start_ms) override { note("subtitles_start_at", start_ms); }
  void subtitles_keep_line(const nlohmann::json& payload) override { note("subtitles_keep_line", payload); }
  void subtitles_keeping_emit() override { note("subtitles_keeping_emit", nullptr); }
  void my_speech_meeting_check(bool meeting) override { note("my_speech_meeting_check", meeting); }
  void camera_caption_event(const nlohmann::json& payload) override { note("camera_caption_event", payload); }
  void current_pair_note(const engine::LanguagePair& pair) override {
    note("current_pair_note", pair.source + "-" + pair.target);
  }
  void run_notice_note(const nlohmann::json& payload) override { note("run_notice_note", payload); }
  void run_event_note(const nlohmann::json& payload) override { note("run_event_note", payload); }
  std::optional<std::uint64_t> running_marker_write(std::uint8_t mode) override {
    note("running_marker_write", mode);
    return marker_session;
  }
  void running_marker_end(std::uint64_t session) override { note("running_marker_end", session); }
  void usage_note_event(const nlohmann::json& payload) override { note("usage_note_event", payload); }
  bool usage_counting() override {
    note("usage_counting", nullptr);
    return counting;
  }
  std::optional<UsageRun> usage_run_start(std::uint8_t mode) override {
    note("usage_run_start", mode);
    return usage_run;
  }
  void usage_run_end(const UsageRun& run) override { note("usage_run_end", run.id); }
  void usage_session_end() override { note("usage_session_end", nullptr); }

 private:
  void note(std::string name, nlohmann::json detail) {
    const bool fails = failing.count(name) > 0;
    {
      std::lock_guard lock(mutex_);
      calls_.push_back({name, std::move(detail)});
    }
    if (fails) throw std::runtime_error(name + " failed");
  }

  mutable std::mutex mutex_;
  std::vector<Call> calls_;
  std::optional<CardOffer> offer_;
};

}  // namespace tavro::app::engine_host::testing
