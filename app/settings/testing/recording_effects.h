// RecordingEffects: an ApplyEffects ("settings/apply.h") that records each effect by name, with what it was
// given, and answers the facts the test set.
//
//   RecordingEffects effects;
//   effects.running = true;
//   (void)apply_settings_patch(in_force, file, effects, {{"caption_pace", "condensed"}});
//   EXPECT_TRUE(effects.made("controls_set_condensed true"));
#pragma once

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "settings/apply.h"

namespace tavro::app::settings::testing {

class RecordingEffects : public ApplyEffects {
 public:
  // The facts the apply path asks.
  Policy policy_now;
  bool setup_open = false;
  bool room_view_asked = false;
  bool exists = false;
  bool running = false;
  bool preview = false;
  std::optional<GpuShortfall> shortfall;
  int warm = 0;

  // calls: every effect so far, as "name" or "name argument".
  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // made: whether `call` was recorded.
  bool made(const std::string& call) const {
    const auto all = calls();
    return std::find(all.begin(), all.end(), call) != all.end();
  }
  // named: the recorded calls whose name is `name`, with their arguments.
  std::vector<std::string> named(const std::string& name) const {
    std::vector<std::string> out;
    for (const auto& call : calls()) {
      if (call == name || call.starts_with(name + " ")) out.push_back(call);
    }
    return out;
  }
  // events: the payloads of settings_event, in order.
  std::vector<std::string> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
    events_.clear();
  }

  Policy policy() override { return policy_now; }
  bool setup_window_open() override { return setup_open; }
  bool room_view_asked_take() override { return std::exchange(room_view_asked, false); }
  bool session_exists() override { return exists; }
  bool session_running() override { return running; }
  bool preview_enabled() override { return preview; }
  std::optional<GpuShortfall> profile_fit_check(const Settings&, const Settings&) override {
    note("profile_fit_check");
    return shortfall;
  }
  int warm_status() override { return warm; }

  void room_view_relayout() override { note("room_view_relayout"); }
  void improvement_samples_discard() override { note("improvement_samples_discard"); }
  void my_speech_meeting_check() override { note("my_speech_meeting_check"); }
  void recognizer_option_store(const translate::LanguagePack& pack) override {
    note("recognizer_option_store " + std::string(pack.id));
  }
  void engine_notice(const nlohmann::json& notice) override { note("engine_notice " + notice.dump()); }
  void theme_follow_apply() override { note("theme_follow_apply"); }
  void settings_event(const std::string& text) override {
    std::lock_guard lock(mutex_);
    calls_.push_back("settings_event");
    events_.push_back(text);
  }
  void caption_sample_end() override { note("caption_sample_end"); }
  void nearby_cloud_translation(bool on) override { note("nearby_cloud_translation " + word(on)); }
  void nearby_set_theme(std::string_view theme) override { note("nearby_set_theme " + std::string(theme)); }
  void theme_windows_refresh() override { note("theme_windows_refresh"); }
  void saved_notes_settings_changed(std::span<const std::string> changed) override {
    note("saved_notes_settings_changed " +
         nlohmann::json(std::vector<std::string>(changed.begin(), changed.end())).dump());
  }
  void set_voice_capture(bool on) override { note("set_voice_capture " + word(on)); }
  void live_activity_set(bool on) override { note("live_activity_set " + word(on)); }
  void phone_model_log_state(const Settings&) override { note("phone_model_log_state"); }
  void usage_counts_set(bool on) override { note("usage_counts_set " + word(on)); }
  void duck_level_apply(const Settings& s) override { note("duck_level_apply " + s.dub_level); }
  void warm_request(std::uint64_t seconds) override { note("warm_request " + std::to_string(seconds)); }
  void prepare_for_listening(const Settings&) override { note("prepare_for_listening"); }
  void controls_set_condensed(bool on) override { note("controls_set_condensed " + word(on)); }
  void always_on_top_apply(const Settings&) override { note("always_on_top_apply"); }
  void captions_look_apply(const Settings&) override { note("captions_look_apply"); }
  void room_content_protect(bool on) override { note("room_content_protect " + word(on)); }
  void content_protection_apply(bool on) override { note("content_protection_apply " + word(on)); }
  void nearby_room_remask() override { note("nearby_room_remask"); }
  void nearby_room_reset() override { note("nearby_room_reset"); }
  void sharing_stop() override { note("sharing_stop"); }
  void notes_saving_announce() override { note("notes_saving_announce"); }
  void subtitles_keeping_emit() override { note("subtitles_keeping_emit"); }
  void captions_window_relayout(const Settings&) override { note("captions_window_relayout"); }
  void controls_set_viewing(bool viewing) override { note("controls_set_viewing " + word(viewing)); }
  void controls_send_glossary(const std::string& text) override { note("controls_send_glossary " + text); }
  void glossary_candidates_send(const Settings&) override { note("glossary_candidates_send"); }
  void controls_send_names(const std::vector<std::string>& names) override {
    note("controls_send_names " + nlohmann::json(names).dump());
  }
  void controls_send_keywords(const std::vector<std::string>& words) override {
    note("controls_send_keywords " + nlohmann::json(words).dump());
  }
  void missing_model_event(std::string_view language) override { note("missing_model_event " + std::string(language)); }
  void band_settings_applied(bool viewing) override { note("band_settings_applied " + word(viewing)); }
  void shortcuts_register() override { note("shortcuts_register"); }
  void captions_window_place(const Settings&) override { note("captions_window_place"); }
  void tray_refresh() override { note("tray_refresh"); }
  void nearby_set_style(const CaptionStyle& style) override { note("nearby_set_style " + std::string(style.font)); }
  void watcher_rearm(const Settings&) override { note("watcher_rearm"); }
  void session_restart(const Settings&) override { note("session_restart"); }
  void preview_engine_restart() override { note("preview_engine_restart"); }

 private:
  static std::string word(bool on) { return on ? "true" : "false"; }
  void note(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }

  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
  std::vector<std::string> events_;
};

}  // namespace tavro::app::settings::testing
