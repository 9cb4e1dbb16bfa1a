#include "assist/my_speech/my_speech.h"

#include <utility>
#include <variant>
#include <vector>

#include "assist/camera/camera_caption.h"
#include "assist/my_speech/event_record.h"
#include "assist/my_speech/my_speech_voice.h"
#include "core/app.h"
#include "core/assist_hooks.h"
#include "core/assist_steps.h"
#include "core/fatal.h"
#include "core/preview_mode.h"
#include "core/rules/list_rules.h"
#include "core/state/my_speech.h"
#include "engine/mic_share.h"
#include "runtime/accelerator.h"

namespace tavro::app::assist {
namespace {

using nlohmann::json;
using Takers = std::set<std::string, std::less<>>;

core::MySpeech& me(core::App& app) { return app.state().assist.my_speech; }

const json kPausedState = {{"kind", "state"}, {"state", "paused"}};

bool known_taker(std::string_view label) {
  return label == core::kSpeakTaker || label == core::kRoomTaker || label == core::kMeetingTaker;
}

// mic_share_follow: the share is on exactly while "room" takes my speech (called under the taker lock: the
// share's flag is an atomic, not a record).
void mic_share_follow(core::App& app, const Takers& takers) noexcept {
  engine::set_mic_share(*app.state().mic_share, takers.contains(core::kRoomTaker));
}

MySpeechRunContext run_context(core::MySpeech& record, std::shared_ptr<std::atomic<bool>> stop) {
  return {.stop = std::move(stop),
          .state = record.state,
          .takers = record.takers,
          .paused = record.paused,
          .pack = record.pack,
          .reader = record.reader};
}

// replace_run: under the run lock, stops the old run, clears the state slot and starts `body` on the thread
// "my-speech" with the new run's context.
void replace_run(core::App& app, std::function<void(MySpeechRunContext)> body) {
  core::MySpeech& record = me(app);
  std::lock_guard lock(record.run_mutex);
  if (record.run) {
    core::run_stop(*record.run);
    record.run.reset();
  }
  record.state->replace(std::nullopt);
  core::MySpeechRun run;
  auto thread = base::spawn_thread(
      {.name = "my-speech"},
      [body = std::move(body), context = run_context(record, run.stop), returned = run.returned]() mutable {
        struct Mark {
          std::atomic<bool>& flag;
          ~Mark() { flag.store(true); }
        } mark{*returned};
        body(std::move(context));
      });
  if (!thread) core::fatal("failed to spawn thread");
  run.thread = std::move(*thread);
  record.run = std::move(run);
}

bool failed_state(const std::optional<json>& state) {
  return state && state->is_object() && state->value("state", "") == "failed";
}

}  // namespace

bool my_speech_take(core::App& app, std::string_view label) {
  if (!known_taker(label)) return false;
  me(app).takers->with([&](Takers& takers) noexcept {
    takers.emplace(label);
    mic_share_follow(app, takers);
  });
  return true;
}

void my_speech_end(core::App& app, const MySpeechRuns& runs, std::string_view label) {
  struct After {
    bool empty = false;
    bool window_left = false;
  };
  const After after = me(app).takers->with([&](Takers& takers) noexcept {
    if (auto at = takers.find(label); at != takers.end()) takers.erase(at);
    mic_share_follow(app, takers);
    return After{.empty = takers.empty(),
                 .window_left = takers.contains(core::kSpeakTaker) || takers.contains(core::kRoomTaker)};
  });
  if (after.empty) {
    my_speech_halt(app);
    return;
  }
  if (label == core::kSpeakTaker) camera_caption_event(app.state(), kPausedState);
  if (!after.window_left && !me(app).meeting_only.load()) my_speech_restart(app, runs);
}

bool my_speech_running(core::App& app) {
  core::MySpeech& record = me(app);
  if (failed_state(record.state->copy())) return false;
  std::lock_guard lock(record.run_mutex);
  return record.run && !record.run->returned->load();
}

void my_speech_replay(core::App& app, std::string_view label) {
  core::MySpeech& record = me(app);
  for (const core::JsonSlot& slot : {record.state, record.voice}) {
    if (std::optional<json> value = slot->copy()) (void)app.emitter().emit_to(label, "my-speech", *value);
  }
}

void my_line_emit(core::App& app, const json& said) {
  // Each window's page listens on its own window; the filter keeps the room's and the captions'.
  const std::vector<std::string> labels = app.windows().labels();
  std::vector<core::PageListener> listeners;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    listeners.push_back({.id = static_cast<std::uint32_t>(i), .on = core::PageListener::On::Label, .label = labels[i]});
  }
  for (std::uint32_t id : core::room_and_captions_listeners(listeners)) {
    (void)app.emitter().emit_to(labels[id], "my-line", said);
  }
}

void my_speech_publish(core::App& app, const core::JsonSlot& state, const core::TakerSet& takers, const json& record) {
  if (record.is_object() && record.value("kind", "") == "state") state->replace(record);
  Takers windows = takers->copy();
  windows.erase(std::string(core::kMeetingTaker));
  if (!windows.empty()) {
    if (windows.contains(core::kSpeakTaker)) camera_caption_event(app.state(), record);
    for (const std::string& label : windows) (void)app.emitter().emit_to(label, "my-speech", record);
  }
  if (std::optional<json> said = as_said(record)) my_line_emit(app, *said);
}

void my_speech_fail(core::App& app, std::string_view code, const json& extra) {
  json record = {{"kind", "state"}, {"state", "failed"}, {"code", code}};
  if (extra.is_object()) record.update(extra);
  core::MySpeech& speech = me(app);
  my_speech_publish(app, speech.state, speech.takers, record);
}

void my_speech_halt(core::App& app) {
  core::MySpeech& record = me(app);
  record.meeting_only.store(false);
  std::optional<core::MySpeechRun> run;
  {
    std::lock_guard lock(record.run_mutex);
    run.swap(record.run);
  }
  if (run) core::run_stop(*run);
  record.state->replace(std::nullopt);
  (void)record.reader->take();  // its thread ends as it goes
  record.voice->replace(std::nullopt);
  camera_caption_event(app.state(), kPausedState);
}

void meeting_only_config(engine::SessionConfig& config) {
  config.meeting_only = true;
  config.meeting_link_wanted = true;
  config.follow_other_language = false;
  // Nobody reads a run without a window: no drafts, no speed notices, and it may be slow.
  config.drafting_flag = false;
  config.speed_notice_flag = false;
  config.speed_tier = static_cast<std::uint8_t>(engine::SpeedTier::Slow);
}

void my_speech_restart(core::App& app, const MySpeechRuns& runs) {
  if (core::preview_enabled(app)) {
    my_speech_preview_spawn(app, runs);
    me(app).meeting_only.store(true);
    return;
  }
  const bool alive = app.state().engine.engine_alive();
  std::optional<engine::SessionConfig> chosen;
  if (Result<engine::SessionConfig> made = runs.setup(app, app.state().settings_in_force()); made) {
    // Only a graphics card runs a second session beside the meeting.
    if (made->accelerator && runtime::is_gpu(*made->accelerator)) chosen = std::move(*made);
  }
  if (chosen) {
    meeting_only_config(*chosen);
    chosen->mic_share = app.state().mic_share;
    chosen->mic_share_mode = me(app).mic_share_mode;
    if (alive && !runs.memory_fit(app, *chosen).fits()) chosen.reset();
  }
  if (!chosen) {
    my_speech_halt(app);
    return;
  }
  my_speech_spawn(app, runs, std::move(*chosen));
}

void my_speech_spawn(core::App& app, const MySpeechRuns& runs, engine::SessionConfig config) {
  core::MySpeech& record = me(app);
  record.meeting_only.store(config.meeting_only);
  config.hush = app.state().hush;
  // A microphone may hear the program's own sound played into the room: the session drops what matches it.
  if (config.audio_source.kind == engine::AudioSourceKind::Microphone) {
    config.echo_leak = engine::EchoLeak{.role = engine::LeakRole::Checking, .levels = app.state().playback_levels};
  }
  if (config.meeting_link_wanted) {
    config.meeting_link = record.meeting_link;
    config.meeting_link_role = engine::MeetingLinkRole::OwnSpeech;
  }
  replace_run(app, [&app, body = runs.run_thread, config = std::move(config)](MySpeechRunContext context) mutable {
    body(app, std::move(config), std::move(context));
  });
}

void my_speech_preview_spawn(core::App& app, const MySpeechRuns& runs) {
  me(app).meeting_only.store(false);
  replace_run(app, [&app, body = runs.preview_thread](MySpeechRunContext context) { body(app, std::move(context)); });
}

void my_speech_meeting_check(core::App& app, const MySpeechRuns& runs, bool on) {
  const settings::Settings settings = app.state().settings_in_force();
  const bool qualifies = on && settings.my_words && settings.notice_accepted > 3 &&
                         (settings.profile.empty() || settings.profile == "meeting") && settings.source == "system";
  core::MySpeech& record = me(app);
  if (!qualifies) {
    const bool present =
        record.takers->read([](const Takers& takers) noexcept { return takers.contains(core::kMeetingTaker); });
    if (present) my_speech_end(app, runs, core::kMeetingTaker);
    return;
  }
  const bool added = record.takers->with([&](Takers& takers) noexcept {
    const bool fresh = takers.emplace(core::kMeetingTaker).second;
    mic_share_follow(app, takers);
    return fresh;
  });
  if (!added || my_speech_running(app)) return;
  my_speech_restart(app, runs);
}

void my_speech_give_way(core::App& app, const MySpeechRuns& runs, const engine::SessionConfig& config) {
  if (!my_speech_running(app)) return;
  const engine::MemoryFit fit = runs.memory_fit(app, config);
  const auto* shortfall = std::get_if<engine::MemoryFit::Short>(&fit.answer);
  if (!shortfall || !shortfall->known) return;  // they fit, or nobody knows: my speech goes on
  my_speech_halt(app);
  my_speech_fail(app, "meeting-first");
}

void my_speech_hooks_add(core::AssistHooks& hooks, const MySpeechRuns& runs) {
  hooks.my_speech_end = [runs](core::App& app, std::string_view label) { my_speech_end(app, runs, label); };
  hooks.my_speech_meeting_check = [runs](core::App& app, bool on) { my_speech_meeting_check(app, runs, on); };
  hooks.give_way = [runs, before = std::move(hooks.give_way)](core::App& app, const engine::SessionConfig& config) {
    if (before) before(app, config);
    my_speech_give_way(app, runs, config);
  };
  // My speech halts first: its reader's worker, stopped by the halt, is one of the closing threads the
  // earlier stop joins.
  hooks.stop = [before = std::move(hooks.stop)](core::App& app) {
    if (app.state_registered()) my_speech_halt(app);
    if (before) before(app);
  };
}

core::EventFollower my_speech_pair_follower(core::App& app) {
  return {.name = "my_speech_pair", .follow = [&app](core::EventPass& pass) {
            const auto* line = std::get_if<engine::Event::Line>(&pass.event->value);
            if (line == nullptr || pass.settings->profile == "viewing") return;
            (void)core::my_speech_pack_update(*app.state().assist.my_speech.pack, line->pair.source);
          }};
}

settings::SettingsFollower my_speech_settings_follower(core::App& app) {
  return {
      .name = "my_speech",
      .when = [](const settings::SettingsChange& change) { return change.sets_off(settings::Effect::MySpeechCheck); },
      .follow =
          [&app](const settings::SettingsChange&) {
            const bool on = app.state().engine.engine_alive();
            app.tasks().spawn_blocking([&app, on] { core::my_speech_meeting_check(app, on); });
          }};
}

core::MeetingFollower my_speech_meeting_follower(core::App& app) {
  return {.name = "my_speech",
          .started = [&app](const core::MeetingStarted&) { core::my_speech_meeting_check(app, true); },
          .stopping = [&app] { core::my_speech_meeting_check(app, false); }};
}

}  // namespace tavro::app::assist
