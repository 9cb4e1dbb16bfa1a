#include "viewing/file_captions/file_captions_body.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "base/clock.h"
#include "core/app.h"
#include "core/assist_steps.h"
#include "core/tray/tray.h"
#include "engine/controls.h"
#include "engine/event.h"
#include "engine_host/listening/host_services.h"
#include "engine_host/payloads/event_payload.h"
#include "meeting/saved_notes/notes_folder.h"
#include "viewing/file_captions/file_captions_status.h"
#include "viewing/file_captions/media_length.h"
#include "viewing/subtitles/saved_subtitles.h"
#include "viewing/subtitles/subtitle_keeping.h"
#ifdef TAVRO_TEST_SEAMS
#include "engine_host/scripted/scripted_session.h"
#endif

namespace tavro::app::viewing {
namespace {

using nlohmann::json;

double seconds_between(base::SteadyTime from, base::SteadyTime to) {
  return std::chrono::duration<double>(to - from).count();
}

// status_write: `change` on the run's status under its lock (nothing when the lock is broken).
template <class Change>
void status_write(const RunInputs& in, Change change) {
  in.status->with([&change](FileCaptionsStatus& status) noexcept { change(status); });
}

bool cancelled(const RunInputs& in) { return in.run.cancel->load(); }

Result<void> cancelled_end() { return fail(ErrorKind::Cancelled, std::string(kCancelledWord)); }

// kept_cues: the keeper's "cues" when it is a non-negative integer, else 0.
std::uint64_t kept_cues(const Keeper& keeper) {
  const json status = keeping_status(keeper);
  const auto found = status.find("cues");
  if (found == status.end() || !found->is_number_unsigned()) return 0;
  return found->get<std::uint64_t>();
}

// Decoding the file (state "decoding"): the samples, or the decoding's failure.
Result<std::vector<float>> file_decode(const RunInputs& in, const FileRunServices& services) {
  if (auto length = media_length(in.path); length && *length) {
    status_write(in, [&](FileCaptionsStatus& s) { s.seconds = *length; });
  }
  const DecodeOptions options{.cancel = in.run.cancel.get(),
                              .limit_seconds = services.limit_seconds,
                              .clock = &in.app.clock(),
                              .progress = [&in](double decoded) {
                                status_write(in, [decoded](FileCaptionsStatus& s) { s.done = decoded; });
                                file_captions_emit(in.app, in.status);
                              }};
  return media_decode(in.path, options);
}

// engine_take_over: live captions that run stop, and the pages hear it.
void engine_take_over(core::App& app) {
  core::EngineSlot& engine = app.state().engine;
  if (!engine.engine_alive()) return;
  engine.engine_stop();
  subtitles_keeping_emit(app);
  (void)app.emitter().emit_all("engine", {{"kind", "state"}, {"state", "stopped"}});
  core::tray_refresh(app);
}

// Following: the file's session from its start to the run's end.
class Following {
 public:
  Following(const RunInputs& in, Keeper& keeper, double total, base::SteadyTime began)
      : in_(in), keeper_(keeper), total_(total), began_(began), clock_(in.app.clock()) {}

  Result<void> run(engine_host::SessionHandle& session) {
    last_progress_ = clock_.now();
    for (;;) {
      if (cancelled(in_)) return cancelled_end();
      if (finishing_since_) {
        if (pending_.empty()) return {};
        if (last_event_ && clock_.now() - *last_event_ >= kQuietEnd) return {};
      }
      engine_host::SessionReceive next = session.session_receive(kEventWait, clock_);
      if (std::holds_alternative<engine_host::SessionTimedOut>(next)) continue;
      if (std::holds_alternative<engine_host::SessionClosed>(next))
        return fail(ErrorKind::Unavailable, std::string(kEngineStopped));
      const engine::Event& event = std::get<engine::Event>(next);
      last_event_ = clock_.now();
      TAVRO_TRY(take(event));
      if (std::holds_alternative<engine::Event::Status>(event.value) ||
          clock_.now() - last_progress_ >= kFollowProgressEvery) {
        progress_write();
        file_captions_emit(in_.app, in_.status);
        last_progress_ = clock_.now();
      }
    }
  }

 private:
  Result<void> take(const engine::Event& event) {
    if (const auto* heard = std::get_if<engine::Event::Heard>(&event.value)) {
      pending_.insert(heard->id);
      if (!std::isnan(heard->to)) position_ = std::max(position_, heard->to);
      return keep(event);
    }
    if (const auto* line = std::get_if<engine::Event::Line>(&event.value)) {
      pending_.erase(line->id);
      return keep(event);
    }
    if (const auto* status = std::get_if<engine::Event::Status>(&event.value)) return status_take(status->status);
    return {};
  }

  Result<void> status_take(const engine::SessionStatus& status) {
    using S = engine::SessionStatus;
    if (std::holds_alternative<S::Listening>(status.value)) {
      if (!running_since_) running_since_ = clock_.now();
      state_set(FileCaptionsState::Running);
    } else if (std::holds_alternative<S::Waiting>(status.value)) {
      position_ = total_;
      if (!finishing_since_) finishing_since_ = clock_.now();
      state_set(FileCaptionsState::Finishing);
    } else if (std::holds_alternative<S::Paused>(status.value)) {
      state_set(FileCaptionsState::Paused);
    } else if (const auto* failed = std::get_if<S::Failed>(&status.value)) {
      return fail(ErrorKind::Unavailable, failed->error);
    }
    return {};
  }

  void state_set(FileCaptionsState state) {
    status_write(in_, [state](FileCaptionsStatus& s) { s.state = state; });
  }

  // keep: the heard span or the line as the pages' payload, into the keeper with the mask in force.
  Result<void> keep(const engine::Event& event) {
    const json payload = engine_host::on_engine_event(event);
    const bool mask = in_.app.state().settings_in_force().mask_personal;
    if (auto failed = subtitles_add(keeper_, payload, /*viewing=*/true, mask, base::wall_ms(in_.app.clock())))
      return fail(ErrorKind::Unavailable, std::move(*failed));
    return {};
  }

  void progress_write() {
    const base::SteadyTime now = clock_.now();
    const std::uint64_t cues = kept_cues(keeper_);
    std::optional<double> left;
    if (running_since_ && position_ > 1) {
      left = std::max(total_ - position_, 0.0) * (seconds_between(*running_since_, now) / position_);
    }
    const double done = std::min(position_, total_);
    const double elapsed = seconds_between(began_, now);
    status_write(in_, [&](FileCaptionsStatus& s) {
      s.done = done;
      s.cues = cues;
      s.elapsed = elapsed;
      s.left = left;
    });
  }

  const RunInputs& in_;
  Keeper& keeper_;
  const double total_;
  const base::SteadyTime began_;
  base::Clock& clock_;
  base::SteadyTime last_progress_{};
  std::optional<base::SteadyTime> running_since_;
  std::optional<base::SteadyTime> finishing_since_;
  std::optional<base::SteadyTime> last_event_;
  std::set<std::uint64_t> pending_;
  double position_ = 0;
};

// session_phase: the session over `config` followed to its end, then the session dropped and the status's
// final counts written; a cancel or a failure without cues takes the kept files away.
Result<void> session_phase(const RunInputs& in, const FileRunServices& services, engine::SessionConfig config,
                           Keeper& keeper, const std::filesystem::path& folder, const std::string& id, double total,
                           base::SteadyTime began) {
  Result<void> end;
  {
    auto session = services.start(in.app, std::move(config));
    if (!session) {
      end = std::unexpected(std::move(session.error()));
    } else {
      in.run.controls->replace((*session)->session_controls());
      if (in.run.paused->load()) {
        engine::Controls controls = (*session)->session_controls();
        engine::controls_set_paused(controls, true);
      }
      end = Following(in, keeper, total, began).run(**session);
      (void)in.run.controls->take();
    }
  }  // the session is dropped here: its threads stop and are joined

  const std::uint64_t cues = kept_cues(keeper);
  const double elapsed = seconds_between(began, in.app.clock().now());
  const bool ok = end.has_value();
  status_write(in, [&](FileCaptionsStatus& s) {
    s.cues = cues;
    s.elapsed = elapsed;
    if (ok) s.done = total;
  });
  const bool was_cancelled = !ok && end.error().message == kCancelledWord;
  if (was_cancelled || (!ok && cues == 0)) {
    (void)subtitles_delete_files(folder, id);
    status_write(in, [](FileCaptionsStatus& s) { s.id.reset(); });
  }
  return end;
}

}  // namespace

engine::SessionConfig file_session_config(engine::SessionConfig built, std::vector<float> samples, bool viewing,
                                          std::shared_ptr<engine::WarmShare> warm_share) {
  engine::SessionConfig config = std::move(built);
  config.audio_source = engine::AudioSource{
      .kind = engine::AudioSourceKind::RecordingToEnd,
      .recording = std::make_shared<const std::vector<float>>(std::move(samples)),
      .paced = false,
  };
  config.viewing = viewing;
  config.warm_share = std::move(warm_share);
  config.start_paused = false;
  config.notes = false;
  config.same_language_notes = false;
  config.other_side = false;
  config.echo_leak.reset();
  return config;
}

Result<void> file_captions_run(const RunInputs& in, const FileRunServices& services) {
  core::App& app = in.app;
  const base::SteadyTime began = app.clock().now();

  std::vector<float> samples = TAVRO_TRY(file_decode(in, services));
  const double total = static_cast<double>(samples.size()) / kDecodedRate;
  status_write(in, [total](FileCaptionsStatus& s) {
    s.seconds = total;
    s.done = 0;
    s.state = FileCaptionsState::Loading;
  });
  file_captions_emit(app, in.status);

  // From here on the run record keeps live starts away (engine_slot_start), up to the run's end.
  engine_take_over(app);

  const settings::Settings settings = app.state().settings_in_force();
  core::SessionBuild built = TAVRO_TRY(app.derived().session_config_build(app, settings));
  engine::SessionConfig config = file_session_config(std::move(built.setup.config), std::move(samples),
                                                     settings.profile == "viewing", app.state().engine.warm_share());
  core::assist_give_way(app, config);
  if (cancelled(in)) return cancelled_end();

  const std::filesystem::path folder = meeting::saved_notes_dir(app);
  Keeper keeper;
  const std::uint64_t start_ms = base::wall_ms(app.clock());
  subtitles_start_at(keeper, start_ms);
  subtitles_length_set(keeper, total);
  const std::string id = std::string(kSubtitlesPrefix) + std::to_string(start_ms);
  if (auto failed = subtitles_switch(keeper, folder, true, in.original, start_ms))
    return fail(ErrorKind::Unavailable, std::move(*failed));
  status_write(in, [&id](FileCaptionsStatus& s) { s.id = id; });

  return session_phase(in, services, std::move(config), keeper, folder, id, total, began);
}

RunServices file_run_services(FileRunServices services) {
  return RunServices{.body = [services = std::move(services)](const RunInputs& inputs) {
    return file_captions_run(inputs, services);
  }};
}

Result<std::unique_ptr<engine_host::SessionHandle>> program_file_session_start(core::App& app,
                                                                               engine::SessionConfig config) {
  const engine_host::SessionStart start{.hold_while_paused = true};
#ifdef TAVRO_TEST_SEAMS
  if (auto script = app.env()("TAVRO_TEST_FILE_SESSION"); script && !script->empty()) {
    return engine_host::scripted_session_starter(*script, app.emitter(), app.clock())(std::move(config), start);
  }
#else
  (void)app;
#endif
  return engine_host::live_session_starter([](const engine_host::SessionStart& s) {
    return engine_host::program_engine_services(s);
  })(std::move(config), start);
}

}  // namespace tavro::app::viewing
