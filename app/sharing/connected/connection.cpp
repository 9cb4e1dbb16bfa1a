#include "sharing/connected/connection.h"

#include <chrono>
#include <latch>
#include <utility>

#include "core/app.h"
#include "core/engine_slot/engine_actions.h"
#include "core/state/app_state.h"
#include "core/state/worker_stop.h"
#include "engine/controls.h"
#include "platform/linux/pulse_audio.h"
#include "settings/languages/languages.h"
#include "sharing/common/seam_address.h"
#include "sharing/connected/link.h"

namespace tavro::app::sharing {

namespace {

using namespace std::chrono_literals;
using nlohmann::json;

std::string_view phase_word(LinkPhase phase) {
  switch (phase) {
    case LinkPhase::Connected: return "connected";
    case LinkPhase::Dropped: return "dropped";
    case LinkPhase::Connecting: break;
  }
  return "connecting";
}

LinkAction emit(json value) { return {LinkAction::Emit{std::move(value)}}; }

void become_connected(LinkState& state, std::vector<LinkAction>& actions) {
  if (state.phase == LinkPhase::Connected) return;
  state.phase = LinkPhase::Connected;
  actions.push_back({LinkAction::Pause{true}});
  actions.push_back({LinkAction::MicrophoneOn{}});
  actions.push_back(emit(link_notice("connected", state.pc)));
}

void lose_link(LinkState& state, std::vector<LinkAction>& actions) {
  if (state.phase == LinkPhase::Connected) {
    actions.push_back({LinkAction::MicrophoneOff{}});
    actions.push_back({LinkAction::Pause{false}});
  }
  if (const auto pending = std::exchange(state.pending, std::nullopt)) {
    actions.push_back(emit({{"kind", "discard"}, {"id", *pending}, {"run", "pc"}}));
  }
}

void remote_event(LinkState& state, json event, std::vector<LinkAction>& actions) {
  if (state.phase != LinkPhase::Connected || !event.is_object()) return;
  std::optional<std::uint64_t> id;
  if (const auto at = event.find("id"); at != event.end() && at->is_number_integer() && *at >= 0) {
    id = at->get<std::uint64_t>();
  }
  std::string kind;
  if (const auto at = event.find("kind"); at != event.end() && at->is_string()) kind = at->get<std::string>();
  if ((kind == "draft" || kind == "partial") && id) state.pending = id;
  if ((kind == "line" || kind == "discard") && id && state.pending == id) state.pending.reset();
  event["run"] = "pc";
  actions.push_back(emit(std::move(event)));
}

void microphone_stop(std::optional<MicrophoneWorker>& worker) {
  if (!worker) return;
  worker->stop->store(true);
  worker->thread.join();
  worker.reset();
}

std::optional<MicrophoneWorker> microphone_start(core::App& app, const std::shared_ptr<AudioSlot>& audio,
                                                 const ConnectedServices& services) {
  auto stop = std::make_shared<std::atomic<bool>>(false);
  auto thread = base::spawn_thread({.name = "tavro-link-mic"}, [&app, audio, stop, services] {
    link_microphone_worker(app, audio, stop, services);
  });
  if (!thread) return std::nullopt;  // the link stays up without audio
  return MicrophoneWorker{std::move(stop), std::move(*thread)};
}

// connection_pause: the connection's pause in the engine's cell and on a running session, which stays paused
// while either this or the user's pause holds it.
void connection_pause(core::App& app, bool on, const ConnectedServices& services) {
  core::EngineSlot& engine = app.state().engine;
  engine::store_flag(engine.cells().connected_hold, on);
  if (std::optional<engine::Controls> controls = engine.engine_controls()) {
    engine::controls_set_paused(*controls, on || engine.paused());
  }
  if (on && !engine.engine_alive() && services.connected_state) {
    (void)app.emitter().emit_all("engine", services.connected_state());
  }
}

Result<audio::CaptureHandle> pulse_microphone() {
  return audio::capture_start({.capacity = 312},
                              {.audio = std::shared_ptr<platform::AudioSystem>(platform::pulse_audio_system())});
}

// release: drops `link` on a thread of the Connection's, so that no caller waits for the network.
void release(core::Connection& connection, std::shared_ptr<Link> link) {
  std::mutex mutex;
  std::optional<std::shared_ptr<Link>> slot{std::move(link)};
  bool closed = false;
  core::worker_stop_detached(mutex, slot, closed, connection.stops);
}

}  // namespace

json link_state_payload(const LinkState& state) { return {{"state", phase_word(state.phase)}, {"pc", state.pc}}; }

json link_notice(std::string_view word, std::string_view pc) {
  return {{"kind", "notice"}, {"notice", word}, {"pc", pc}};
}

std::vector<LinkAction> link_decide(LinkState& state, LinkMessage message) {
  std::vector<LinkAction> actions;
  std::visit(
      [&](auto& value) {
        using Kind = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<Kind, LinkMessage::Joined>) {
          if (!value.pc.empty()) state.pc = value.pc;
          become_connected(state, actions);
        } else if constexpr (std::is_same_v<Kind, LinkMessage::Back>) {
          become_connected(state, actions);
        } else if constexpr (std::is_same_v<Kind, LinkMessage::RemoteEvent>) {
          remote_event(state, std::move(value.event), actions);
        } else if constexpr (std::is_same_v<Kind, LinkMessage::Dropped>) {
          lose_link(state, actions);
          state.phase = LinkPhase::Dropped;
          actions.push_back(emit(link_notice("connected-dropped", state.pc)));
        } else {
          // Ended: the state stays as it was; the reason is for the log, not the pages.
          lose_link(state, actions);
          actions.push_back(emit(link_notice("connected-ended", state.pc)));
          actions.push_back({LinkAction::EndLink{}});
        }
      },
      message.value);
  return actions;
}

void link_handle_message(core::App& app, const std::shared_ptr<LinkState>& shared, LinkMessage message,
                         const ConnectedServices& services) {
  bool end = false;
  json before;
  json after;
  {
    LinkState& state = *shared;
    std::lock_guard lock(state.mutex);
    if (state.stopped) return;
    before = link_state_payload(state);
    for (LinkAction& action : link_decide(state, std::move(message))) {
      std::visit(
          [&](auto& value) {
            using Kind = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Kind, LinkAction::Emit>) {
              (void)app.emitter().emit_all("engine", value.value);
            } else if constexpr (std::is_same_v<Kind, LinkAction::Pause>) {
              connection_pause(app, value.on, services);
            } else if constexpr (std::is_same_v<Kind, LinkAction::MicrophoneOn>) {
              std::optional<MicrophoneWorker> started = microphone_start(app, state.audio, services);
              microphone_stop(state.microphone);
              state.microphone = std::move(started);
            } else if constexpr (std::is_same_v<Kind, LinkAction::MicrophoneOff>) {
              microphone_stop(state.microphone);
            } else {
              end = true;
            }
          },
          action.value);
    }
    after = link_state_payload(state);
  }
  if (after != before) (void)app.emitter().emit_all("connection", after);
  if (end) {
    // The stop joins the client's threads, this one among them: it runs on a thread of its own.
    (void)app.records().connection.stops.start({.name = "tavro-link-end"},
                                               [&app] { connection_stop(app, StopMode::Notice); });
  }
}

void link_microphone_worker(core::App& app, const std::shared_ptr<AudioSlot>& audio,
                            const std::shared_ptr<std::atomic<bool>>& stop, const ConnectedServices& services) {
  auto capture = services.microphone ? services.microphone(app) : pulse_microphone();
  if (!capture) return;
  const core::EngineSlot& engine = app.state().engine;
  while (!stop->load()) {
    auto block = capture->frames.recv_for(100ms, app.clock());
    if (!block) {
      if (block.error() == base::RecvError::Closed) break;
      continue;
    }
    // The user's pause keeps the microphone to itself, as it would with a session of this computer.
    if (engine.paused() && (engine.engine_alive() || engine.starting())) continue;
    std::optional<base::Sender<audio::Block>> sender;
    {
      std::lock_guard lock(audio->mutex);
      sender = audio->sender;
    }
    if (sender) (void)sender->send(std::move(*block));
  }
  audio::capture_stop(*capture);
}

void connection_stop(core::App& app, StopMode mode) {
  core::Connection& connection = app.records().connection;
  std::shared_ptr<Link> link;
  {
    std::lock_guard lock(connection.mutex);
    if (connection.link) link = std::move(*connection.link);
    connection.link.reset();
  }
  if (!link) return;
  bool connected = false;
  std::string pc;
  {
    std::lock_guard lock(link->state->mutex);
    link->state->stopped = true;
    microphone_stop(link->state->microphone);
    std::lock_guard audio(link->state->audio->mutex);
    link->state->audio->sender.reset();  // the client's audio channel closes with its own sender
    connected = link->state->phase == LinkPhase::Connected;
    pc = link->state->pc;
  }
  core::EngineSlot& engine = app.state().engine;
  engine::store_flag(engine.cells().connected_hold, false);
  if (mode != StopMode::MeetingEnd) {
    if (std::optional<engine::Controls> controls = engine.engine_controls()) {
      engine::controls_set_paused(*controls, engine.paused());
    }
    if (mode == StopMode::Notice && connected)
      (void)app.emitter().emit_all("engine", link_notice("connected-ended", pc));
  }
  if (mode != StopMode::Replace) (void)app.emitter().emit_all("connection", nullptr);
  release(connection, std::move(link));
}

core::CommandResult connect_computer(core::App& app, std::string_view text, const ConnectedServices& services) {
  const std::optional<ParsedLink> link = link_parse(text, kLinkZoneSuffix, seam_address(app).has_value());
  if (!link) return fail(ErrorKind::InvalidInput, "not-a-link");
  connection_stop(app, StopMode::Replace);
  const std::string language(settings::effective_languages(app.state().settings_in_force()).target);
  auto state = std::make_shared<LinkState>();
  if (!app.state().engine.engine_alive()) core::start_session(app);

  ClientOptions options = services.client;
  options.clock = &app.clock();
  // The client's messages wait until the link is in the Connection and its first state sent: a server that
  // answers at once (a 404, a join) was handled before that, its end finding no link to stop and its state
  // followed by the stale "connecting".
  auto registered = std::make_shared<std::latch>(1);
  auto client = connected_thread(
      *link, "", language,
      [&app, state, services, registered](LinkMessage message) {
        registered->wait();
        link_handle_message(app, state, std::move(message), services);
      },
      std::move(options));
  if (!client) return std::unexpected(client.error());
  auto running = std::make_shared<Link>();
  running->client = std::move(*client);
  running->state = state;
  json payload;
  {
    std::lock_guard lock(state->mutex);
    {
      std::lock_guard audio(state->audio->mutex);
      state->audio->sender = running->client.audio;
    }
    payload = link_state_payload(*state);
  }
  std::shared_ptr<Link> replaced;
  {
    core::Connection& connection = app.records().connection;
    std::lock_guard lock(connection.mutex);
    if (connection.link) replaced = std::move(*connection.link);
    connection.link = running;
  }
  if (replaced) release(app.records().connection, std::move(replaced));
  (void)app.emitter().emit_all("connection", payload);
  registered->count_down();
  return nullptr;
}

json connection_status(core::App& app) {
  core::Connection& connection = app.records().connection;
  std::lock_guard lock(connection.mutex);
  if (!connection.link || !*connection.link) return nullptr;
  LinkState& state = *(*connection.link)->state;
  std::lock_guard held(state.mutex);
  return link_state_payload(state);
}

Result<void> connected_commands_add(core::CommandHandlers& handlers, ConnectedServices services) {
  const auto shared = std::make_shared<const ConnectedServices>(std::move(services));
  TAVRO_TRY(handlers.add({"connect_computer", [shared](const core::CommandContext& call) {
                            return connect_computer(call.app, call.args.text("link"), *shared);
                          }}));
  return handlers.add({"connection_status", [](const core::CommandContext& call) -> core::CommandResult {
                         return connection_status(call.app);
                       }});
}

}  // namespace tavro::app::sharing
