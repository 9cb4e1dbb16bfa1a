// SessionHandle: the session an engine host runs, as the host sees it: its next event, a clone of its
// controls, and its end when the handle is dropped. The real one is over engine::LiveSession; the scripted
// session of the tests ("engine_host/scripted_session.h") is another.
//
//   auto session = starter(std::move(config), {.first_line_id = next_id, .capture = run.capture});
//   if (!session) return report_failed(session.error());          // the host's "failed" state
//   engine::Controls controls = (*session)->session_controls();
//   auto next = (*session)->session_receive(std::chrono::milliseconds(150), clock);
//   if (auto* event = std::get_if<engine::Event>(&next)) handle(*event);
//
// A handle is used by one thread at a time (the host's); dropping it stops the session's threads and joins
// them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <variant>

#include "base/clock.h"
#include "base/error.h"
#include "core/state/capture_share.h"
#include "engine/controls.h"
#include "engine/event.h"
#include "engine/live_session.h"
#include "engine/services/engine_services.h"
#include "engine/session_config.h"

namespace tavro::app::engine_host {

// SessionTimedOut: nothing came within the wait. SessionClosed: the session's sending side is gone.
struct SessionTimedOut {};
struct SessionClosed {};

// SessionReceive: what one wait for the session's next event gives.
using SessionReceive = std::variant<engine::Event, SessionTimedOut, SessionClosed>;

class SessionHandle {
 public:
  // ~SessionHandle: stops the session and joins its threads.
  virtual ~SessionHandle() = default;

  // session_receive: the next event, waiting at most `limit` on `clock`; SessionTimedOut when none came,
  // SessionClosed once the session has ended and everything it sent has been received.
  virtual SessionReceive session_receive(base::Duration limit, base::Clock& clock) = 0;

  // session_controls: a new clone of the session's Controls (dropping it does not stop the session).
  virtual engine::Controls session_controls() = 0;
};

// SessionStart: what a starter is given beside the configuration.
struct SessionStart {
  // first_line_id: the id the session gives its first line (the shared next line id of the meeting), for
  // the session loop's options (engine::SessionLoopOptions::first_line_id).
  std::uint64_t first_line_id = 0;
  // capture: the run's capture share, through which the session's audio capture opens
  // (capture_share_audio, "engine_host/listening/shared_capture.h").
  app::core::CaptureShare capture;
  bool capture_reused = false;  // the share is the previous run's, with its open capture
  // hold_while_paused: an unpaced recording stays where it is while paused (a media file's session), for the
  // session loop's options (engine::SessionLoopOptions::hold_while_paused).
  bool hold_while_paused = false;
};

// SessionStarter: starts the session of `config`; fails with the start's error, nothing left running.
using SessionStarter =
    std::function<Result<std::unique_ptr<SessionHandle>>(engine::SessionConfig config, const SessionStart& start)>;

// LiveSessionHandle: a SessionHandle over a started engine::LiveSession.
class LiveSessionHandle final : public SessionHandle {
 public:
  // LiveSessionHandle: over `session` and the Controls taken from it at its start.
  LiveSessionHandle(engine::LiveSession session, engine::Controls controls);

  SessionReceive session_receive(base::Duration limit, base::Clock& clock) override;
  engine::Controls session_controls() override { return controls_; }

 private:
  engine::Controls controls_;  // before the session: dropped after it has stopped
  engine::LiveSession session_;
};

// EngineServicesFor: the engine services for one start (their session loop numbering lines from
// start.first_line_id, their audio capture opening through start.capture).
using EngineServicesFor = std::function<engine::EngineServices(const SessionStart& start)>;

// live_session_starter: a starter that runs engine::live_session_start with the services `services_for`
// gives; its failure (a service missing, a thread that would not start) is the starter's.
SessionStarter live_session_starter(EngineServicesFor services_for);

}  // namespace tavro::app::engine_host
