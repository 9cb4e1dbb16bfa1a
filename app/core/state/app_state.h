// AppState: the application's central shared record, made once by set-up when the settings have been read
// and reached through the application handle (app.state()) from every command, hook and worker.
//
// Each member has its own lock, or is itself an internally locked object. Code holds one of them at a time.
// The settings in force are always read as a copy:
//
//   settings::Settings now = app.state().settings_in_force();
//   if (app.state().settings_error()) { ... the settings file could not be read at start ... }
//
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/job_threads.h"
#include "base/stop_flag.h"
#include "core/marks/contributions.h"
#include "core/records/feature_state.h"
#include "core/records/guarded.h"
#include "core/records/recent_events.h"
#include "core/records/settings_facts.h"
#include "core/records/shortcut_held.h"
#include "core/records/usage_loop.h"
#include "core/records/watch_record.h"
#include "core/state/assist_state.h"
#include "core/state/engine_slot.h"
#include "core/state/install_slot.h"
#include "core/state/kept_lines.h"
#include "core/state/status_slots.h"
#include "engine/listen/phone_audio.h"
#include "engine/mic_share.h"
#include "engine/own_sound/hush.h"
#include "engine/own_sound/playback_levels.h"
#include "engine/records/handover.h"
#include "models/gpu_probe_cell.h"
#include "settings/file.h"
#include "settings/in_force.h"
#include "settings/record.h"

namespace tavro::app::account {
class AccountState;  // "account/account_state.h"
}  // namespace tavro::app::account

namespace tavro::app::core {

class AppState {
 public:
  // AppState: over the settings file of this run (its load-failure note is the settings error), the settings
  // put in force, whether this is a first run (no settings file existed) and the warm-up share. `file` and
  // `warm` must not be null.
  AppState(std::unique_ptr<settings::SettingsFile> file, settings::Settings in_force, bool first_run,
           std::shared_ptr<engine::LiveWarmShare> warm);
  // ~AppState: ends speak-to-type's worker and the usage loop and stops the engine's host before the records
  // they read go.
  ~AppState();
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  // settings_path: the settings file's path, fixed for the run.
  const std::filesystem::path& settings_path() const { return settings_file_->path(); }
  // settings_file: the settings file, which serialises its saves and keeps the load-failure note.
  settings::SettingsFile& settings_file() const { return *settings_file_; }
  // settings_in_force: a copy of the settings in force.
  settings::Settings settings_in_force() const { return settings.copy(); }
  // settings_error: the error text of reading the settings file at start, until a good save clears it. While
  // it is held nothing rewrites the settings file on its own.
  std::optional<std::string> settings_error() const { return settings_file_->load_failure(); }

 private:
  std::unique_ptr<settings::SettingsFile> settings_file_;

 public:
  // first_language: true when no settings file existed at start; the set-up page takes it once.
  std::atomic<bool> first_language;
  // setup_models_asked: the set-up page, when it loads, opens its models sheet; taken once.
  std::atomic<bool> setup_models_asked{false};
  // settings: the settings in force, behind the settings lock; every change goes through
  // settings::apply_settings_patch ("settings/apply.h").
  settings::SettingsInForce settings;
  // features: the features' own records ("core/records/feature_state.h"). Before the engine: they go after
  // its host has stopped, since the host's followers write into them.
  FeatureStates features;
  // engine: the engine slot: the running host and its cells, with the warm-up share.
  EngineSlot engine;
  // handover: what a session that ends leaves for the next one; every live start hands it on.
  std::shared_ptr<engine::HandoverSlot> handover = std::make_shared<engine::HandoverSlot>();
  // phone_audio: what the phones' microphones stream; a session that listens to the phones reads it.
  std::shared_ptr<engine::PhoneAudio> phone_audio = std::make_shared<engine::PhoneAudio>();
  // gpu_probe: which llama.cpp server build this computer needs, probed once on a worker thread (never on the
  // user interface thread) by the first install that asks.
  models::GpuProbeCell gpu_probe;
  // kept_lines: the caption lines of the newest run, for pages that catch up.
  Guarded<KeptLines> kept_lines;
  // watch: the auto-listen watcher.
  WatchSlot watch;
  // speech_wait: a start that waits for speech is asked; taken once.
  std::atomic<bool> speech_wait{false};
  // assist: speak-to-type's handle and the ends of its dropped sessions ("core/state/assist_state.h").
  AssistState assist;
  Guarded<CandidateStore> contributions;
  // install_job: the one install job of the program (first-run install, voice quality, speaker model, one
  // component); empty while none runs.
  InstallSlot install_job;
  // install_threads: the install jobs' threads (and the preview's); the exit stops and joins them.
  base::JobThreads install_threads;
  // restart_threads: the background restarts of the engine; the exit joins them before it stops the engine.
  base::JobThreads restart_threads;
  // settings_facts: the parts of the get_settings answer kept between asks: the run's facts, and the readiness
  // until the settings, an install's end or the graphics probe change it.
  SettingsFacts settings_facts;
  // recent_events: the engine's states and notices of this run, for the crash records and the problem report.
  RecentEvents recent_events;
  // ended_card: the card the ended window shows; empty without one.
  Guarded<std::optional<nlohmann::json>> ended_card;
  // mic_share, playback_levels, hush: made once before any session and given to every session configuration
  // the program builds: the one microphone lent between two people, the ring of the program's own playback
  // levels for the echo-leak check, and the hush of the program's own voice.
  std::shared_ptr<engine::MicShare> mic_share = engine::new_mic_share();
  std::shared_ptr<engine::PlaybackLevels> playback_levels = engine::new_playback_levels();
  std::shared_ptr<engine::Hush> hush = std::make_shared<engine::Hush>();
  // account: the account state, registered once by set-up (AccountHooks::state_load); none before, or without
  // the account feature.
  Guarded<std::shared_ptr<account::AccountState>> account;
  // shortcuts: the global shortcuts (late: the facility's thread, which reads the members above, ends first).
  Held shortcuts;
  // usage: the usage thread (last: it goes first).
  UsageLoop usage;
};

}  // namespace tavro::app::core
