#include "engine_host/listening/host_thread.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/clock.h"
#include "core/app.h"
#include "core/state/capture_share.h"
#include "engine/records/language_pair.h"
#include "engine_host/event_fanout.h"
#include "engine_host/host_answers.h"
#include "engine_host/payloads/payload_builders.h"
#include "engine_host/voice_notices.h"
#include "settings/languages/languages.h"

namespace tavro::app::engine_host {
namespace {

using engine::Event;
using nlohmann::json;

// recognizer_name: "parakeet" for kind 0, "whisper" for kind 1, none for any other. A configuration that
// leaves the kind to the language is named by the kind the language gives.
std::optional<std::string> recognizer_name(const engine::SessionConfig& config) {
  const auto kind = config.recognizer_kind == engine::kRecognizerByLanguage
                        ? static_cast<std::uint8_t>(engine::effective_recognizer_kind(config))
                        : config.recognizer_kind;
  if (kind == 0) return "parakeet";
  if (kind == 1) return "whisper";
  return std::nullopt;
}

// recorded_audio: the audio comes from a recording, once or in a loop (the nearby room's flag).
bool recorded_audio(const engine::AudioSource& source) {
  return source.kind == engine::AudioSourceKind::Recording || source.kind == engine::AudioSourceKind::RecordingLoop;
}

// The host's own state for one run.
class Host {
 public:
  Host(app::core::App& app, LiveRun run, const HostServices& services)
      : app_(app),
        services_(services),
        cells_(run.host.cells),
        flags_(run.host.flags),
        messages_(std::move(run.host.messages)),
        config_(std::move(run.config)),
        options_(std::move(run.options)),
        screen_(run.screen),
        start_{.capture = std::move(run.capture), .capture_reused = run.capture_reused},
        meeting_carried_(run.meeting_carried),
        meetings_(services.meeting_followers ? services.meeting_followers(app) : app::core::MeetingFollowers{}),
        events_(services.event_followers ? services.event_followers(app, run.run) : app::core::EventFollowers{}) {}

  void host_run() {
    if (host_start()) {
      while (host_pass()) {
      }
    }
    host_end();
  }

 private:
  // host_start: the start; false when the session did not start.
  bool host_start() {
    app::core::meeting_followers_starting(
        meetings_,
        {.recorded = recorded_audio(config_.audio_source), .carried = meeting_carried_, .quiet = options_.quiet_start});
    start_.first_line_id = cells_.next_line_id->load();
    cells_.status->replace(std::nullopt);
    const settings::Settings settings = app_.state().settings_in_force();
    const bool paused = engine::flag_is_set(cells_.paused) || engine::flag_is_set(cells_.connected_hold);
    config_.start_paused = paused;
    fanout_.emplace(
        app_, events_, cells_,
        FanoutSetup{.recognizer = recognizer_name(config_),
                    .build = app_.state().gpu_probe.result().build,
                    .cpu_recognition_armed = settings.accelerator == "cuda" || settings.accelerator == "cpu",
                    .notes_flag = config_.notes || config_.same_language_notes});
    const std::optional<engine::SpeakerSettings> speakers = config_.speakers;
    const std::string language = config_.pack.source;

    auto session = services_.start(std::move(config_), start_);
    if (!session) {
      fanout_->fanout_handle(engine::session_failure(session.error().message));
      return false;
    }
    session_ = std::move(*session);
    controls_ = session_->session_controls();
    controls_publish(paused);
    if (options_.extras.condensed) engine::controls_set_condensed(*controls_, true);
    if (!options_.extras.own_names.empty()) {
      engine::controls_set_participant_names(*controls_, options_.extras.own_names);
    }

    if (speakers) emit({{"kind", speakers->voices ? "speakers-agreed" : "offer-speakers"}});
    speaking_start();
    if (const auto& read = app_.context_hooks().screen_read_start; read && (screen_.screen_terms || screen_.slides)) {
      reader_ = read(app_, session_->session_controls(),
                     {.terms = screen_.screen_terms, .slides = screen_.slides, .language = language});
    }
    std::uint64_t unset = 0;
    (void)cells_.start_ms->compare_exchange_strong(unset, base::wall_ms(app_.clock()));
    start_ms_ = cells_.start_ms->load();
    const std::string target(settings::effective_languages(settings).target);
    app::core::meeting_followers_started(
        meetings_,
        {.start_ms = start_ms_, .language = target.empty() ? std::nullopt : std::optional<std::string>(target)});
    return true;
  }

  // controls_publish: the listeners' pairs to the session, its Controls into the slot and its paused flag, all
  // under the controls' lock (and the pairs' within it), so that a pairs update meanwhile is never lost.
  void controls_publish(bool paused) {
    std::optional<engine::Controls> replaced;
    cells_.controls->with([&](std::optional<engine::Controls>& held) noexcept {
      const std::vector<engine::LanguagePair> pairs = cells_.extra_pairs->copy();
      if (!pairs.empty()) engine::controls_set_listener_packs(*controls_, pairs);
      replaced = std::exchange(held, *controls_);
      if (engine::controls_paused(*controls_) != paused) engine::controls_set_paused(*controls_, paused);
    });
  }

  void speaking_start() {
    std::optional<StartedSpeech> started = services_.speaking(app_, options_.voice);
    engine::store_flag(cells_.read_aloud_on, started.has_value());
    cells_.whisper_speech->replace(started ? started->counters : nullptr);
    if (started && started->rotation) emit({{"kind", "offer-speaker-voices"}});
    rotation_ = started ? started->rotation : nullptr;
    output_ = started ? started->output : nullptr;
    cells_.voice_rotation->replace(rotation_);
    cells_.speech_output->replace(output_);
    speaking_ = std::move(started);
    fanout_->speaking_set(speaking_ ? speaking_->output.get() : nullptr);
  }

  // host_pass: one pass of the event loop; false when the loop ends.
  bool host_pass() {
    if (fanout_->state().leave || engine::flag_is_set(flags_.stop)) return false;
    while (auto update = messages_.try_recv()) {
      engine::controls_glossary_text_if_live(controls_, update->glossary);
      engine::controls_second_glossary_text(controls_, update->team_glossary);
    }
    base::Clock& clock = app_.clock();
    if (finish_deadline_) {
      if (clock.now() >= *finish_deadline_) return false;
    } else if (engine::flag_is_set(flags_.ending)) {
      engine::controls_finish(*controls_);
      // The meeting ends: nothing carries its capture on, which closes once the session has read its last sound.
      app::core::capture_share_clear(start_.capture);
      finish_deadline_ = base::deadline_after(clock.now(), kFinishWait);
      fanout_->state().finishing = true;
      finishing_.emplace(cells_.notes_finishing);
    }
    speaking_watch();
    SessionReceive next = session_->session_receive(kEventWait, clock);
    if (std::holds_alternative<SessionClosed>(next)) return false;
    if (auto* event = std::get_if<Event>(&next)) fanout_->fanout_handle(*event);
    return true;
  }

  void speaking_watch() {
    if (!speaking_) return;
    std::optional<std::string> held = speaking_->output->speech_output_status();
    if (held != last_held_) {
      emit(speech_held_notice(held));
      last_held_ = std::move(held);
    }
    if (std::optional<std::string> missing = speaking_->output->speech_output_error()) {
      json notice = no_voice_notice(*missing);
      notice["bundled"] = false;
      emit(notice);
      fanout_->speaking_set(nullptr);
      speaking_.reset();
      engine::store_flag(cells_.read_aloud_on, false);
      cells_.whisper_speech->replace(nullptr);
    }
  }

  void host_end() {
    app::core::meeting_followers_stopping(meetings_);
    if (fanout_) fanout_->speaking_set(nullptr);
    speaking_.reset();
    reader_.reset();
    app::core::event_followers_end(events_);
    cells_.voice_rotation->with([&](std::shared_ptr<speech::VoiceRotation>& held) noexcept {
      if (held && held == rotation_) held.reset();
    });
    cells_.speech_output->with([&](std::shared_ptr<speech::SpeechOutput>& held) noexcept {
      if (held && held == output_) held.reset();
    });
    rotation_.reset();
    output_.reset();
    (void)cells_.controls->take();

    const bool after_final_notes = fanout_ && fanout_->state().leave;
    const bool finished = finish_deadline_.has_value() && !engine::flag_is_set(flags_.stop);
    std::optional<engine::Controls> answering;
    if (finished && after_final_notes && controls_) answering = *controls_;
    std::optional<json> closing;
    if (fanout_) {
      const FanoutState& state = fanout_->state();
      if (state.kept_notes) closing = notes_payload(*state.kept_notes);
      closing = notes_closing_mark(std::move(closing), after_final_notes, state.notes_flag);
    }
    const bool restarting = !engine::flag_is_set(flags_.ending) && !engine::flag_is_set(cells_.stop_asked) &&
                            cells_.pending_restarts->load() > 0;
    controls_.reset();
    // The meeting ends with this session unless a restart carries it on: the next start is a new meeting with a
    // start time of its own (the saved notes and the kept subtitles are named by it).
    if (!restarting) {
      std::uint64_t held = start_ms_;
      (void)cells_.start_ms->compare_exchange_strong(held, 0);
    }
    host_answers_after_end(app_, meetings_, cells_, flags_,
                           {.controls = std::move(answering),
                            .closing_notes = std::move(closing),
                            .start_ms = start_ms_,
                            .finished = finished,
                            .restarting = restarting},
                           session_.get());
    session_.reset();
    finishing_.reset();
    // Only a restart that carries the meeting on hears the same open capture; otherwise the device closes now,
    // not when a next start replaces the share.
    if (!restarting) app::core::capture_share_clear(start_.capture);
  }

  void emit(const json& payload) { (void)app_.emitter().emit_all("engine", payload); }

  app::core::App& app_;
  const HostServices& services_;
  app::core::HostCells cells_;
  app::core::HostFlags flags_;
  base::Receiver<app::core::GlossaryUpdate> messages_;
  engine::SessionConfig config_;
  HostOptions options_;
  ScreenFlags screen_;
  SessionStart start_;
  bool meeting_carried_ = false;          // a restart for a changed setting: the meeting record stays
  app::core::MeetingFollowers meetings_;  // the run's followers of the meeting's start and end
  app::core::EventFollowers events_;      // the run's event followers, which the fanout hands every payload

  std::optional<HostFanout> fanout_;
  std::unique_ptr<SessionHandle> session_;
  std::optional<engine::Controls> controls_;  // the host's own clone
  std::optional<StartedSpeech> speaking_;
  std::shared_ptr<speech::VoiceRotation> rotation_;  // what this session put into the slot
  std::shared_ptr<speech::SpeechOutput> output_;
  std::unique_ptr<app::core::ScreenReading> reader_;  // the session's reading of the screen, when it asked
  std::optional<std::string> last_held_;
  std::optional<base::SteadyTime> finish_deadline_;
  std::optional<app::core::CountHold> finishing_;  // from the ask for final notes to the end of the run
  std::uint64_t start_ms_ = 0;
};

}  // namespace

void engine_host_run(app::core::App& app, LiveRun run, const HostServices& services) {
  Host host(app, std::move(run), services);
  host.host_run();
}

}  // namespace tavro::app::engine_host
