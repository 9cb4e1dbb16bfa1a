#include "engine_host/listening/live_start.h"

#include <memory>
#include <optional>
#include <utility>

#include "core/app.h"
#include "core/assist_hooks.h"
#include "core/assist_steps.h"
#include "core/caption_window/caption_sample.h"
#include "core/engine_slot/engine_actions.h"
#include "core/engine_slot/input_level.h"
#include "core/engine_slot/rehearsal_suspension.h"
#include "core/sharing_steps.h"
#include "core/state/status_slots.h"
#include "core/viewing_steps.h"
#include "core/window_actions/window_handlers.h"

namespace tavro::app::engine_host {
namespace {

struct CaptureChoice {
  app::core::CaptureShare share;
  bool reused = false;
};

// capture_share_choose: the run's capture share, under the share's lock; a kept share that is not reused is
// moved to `dropped`, to be emptied once the slot's locks are let go.
CaptureChoice capture_share_choose(app::core::EngineSlot& slot, std::uint8_t kind, bool restart_pending,
                                   bool stop_was_asked, std::optional<app::core::CaptureShare>& dropped) {
  return slot.capture_share().with([&](std::optional<app::core::CaptureShare>& kept) noexcept {
    if (kept && kept->kind == kind && restart_pending && !stop_was_asked) return CaptureChoice{*kept, true};
    dropped = std::exchange(kept, app::core::capture_share_new(kind));
    return CaptureChoice{*kept, false};
  });
}

// hand_shared_records: the application's shared records into the configuration.
void hand_shared_records(app::core::App& app, engine::SessionConfig& config) {
  app::core::AppState& state = app.state();
  config.handover = state.handover;
  config.warm_share = state.engine.warm_share();
  config.meeting_link = state.assist.my_speech.meeting_link;
  config.meeting_link_role = engine::MeetingLinkRole::Meeting;
  if (config.audio_source.kind == engine::AudioSourceKind::Phones) config.audio_source.phones = state.phone_audio;
}

// LivePieces: what the run's host takes over when its turn comes.
struct LivePieces {
  engine::SessionConfig config;
  HostOptions options;
  ScreenFlags screen;
  CaptureChoice capture;
  bool meeting_carried = false;
  std::uint64_t run = 0;
};

}  // namespace

std::uint8_t model_kind_of(const engine::SessionConfig& config) {
  if (config.translation_off) return app::core::kModelNone;
  if (config.translation.adapter_path) return app::core::kModelTavro;
  return app::core::kModelBase;
}

void engine_slot_start(app::core::App& app, engine::SessionConfig config, HostOptions options, ScreenFlags screen,
                       bool restart, LiveHostBody body) {
  if (app::core::file_captions_running(app)) return;
  const app::core::RehearsalSuspension held = app::core::rehearsal_deliver(app);  // until this start returns
  app::core::assist_give_way(app, config);
  app::core::caption_sample_drop(app);  // the session's captions take the sample's place
  app::core::ended_card_hint_off(app.state());
  hand_shared_records(app, config);
  app::core::AppState& state = app.state();
  app::core::EngineSlot& slot = state.engine;
  slot.model_kind_set(model_kind_of(config));

  const app::core::HostCells& cells = slot.cells();
  auto pieces = std::make_shared<LivePieces>(
      LivePieces{.config = std::move(config), .options = std::move(options), .screen = screen});
  bool abandoned = false;
  std::optional<app::core::CaptureShare> dropped;
  const bool installed = slot.host_install([&]() -> std::optional<app::core::HostBody> {
    const bool restart_pending = cells.pending_restarts->load() > 0;
    if (restart && restart_pending && engine::flag_is_set(cells.stop_asked)) {
      abandoned = true;
      return std::nullopt;
    }
    const bool stop_was_asked = cells.stop_asked->exchange(false);
    pieces->capture = capture_share_choose(slot, app::core::capture_kind_of(pieces->config), restart_pending,
                                           stop_was_asked, dropped);
    // A restart for a changed setting goes on with the same meeting: its lines stay the run's lines.
    pieces->meeting_carried = restart && restart_pending && !stop_was_asked;
    pieces->run = state.kept_lines.with([carried = pieces->meeting_carried](app::core::KeptLines& kept) noexcept {
      return carried && kept.run != 0 ? kept.run : app::core::kept_lines_next_run(kept);
    });
    app::core::set_confirmation_input(app, true);
    if (!restart_pending) engine::store_flag(cells.paused, false);
    return [&app, body = std::move(body), pieces](app::core::HostStart start) {
      LivePieces& own = *pieces;
      body(app, LiveRun{.config = std::move(own.config),
                        .options = std::move(own.options),
                        .screen = own.screen,
                        .capture = std::move(own.capture.share),
                        .capture_reused = own.capture.reused,
                        .meeting_carried = own.meeting_carried,
                        .run = own.run,
                        .host = std::move(start)});
    };
  });
  if (installed) (void)app::core::input_level_start(app);  // once per process
  if (dropped) app::core::capture_share_clear(*dropped);
  if (abandoned) {
    app::core::capture_share_release(app);
  }
}

}  // namespace tavro::app::engine_host
