// A running live session: start-up, the handle the application keeps, and stopping.
//
// live_session_start turns a SessionConfig into running threads, in this order: "tavro-speakers" (with
// speaker settings), the device-side refinement thread (through its own starter, when asked for),
// "tavro-notes" (translating sessions with notes on; detached), then the pipeline's worker — "tavro-translate"
// or "tavro-transcribe" — and "tavro-listen" last. The application reads the session's events from the
// handle, steers it through Controls ("engine/controls.h"), and ends it by dropping the handle.
//
//   auto session = live_session_start(std::move(config), services);
//   if (!session) return report(session.error().message);   // "failed to start the listening thread: ..."
//   Controls controls = *live_session_controls(*session);
//   ...
//   controls_finish(controls);   // the graceful end: the workers finish, then the event channel closes
//   for (;;) {                   // the engine host polls every 100 ms
//     auto event = session->events().recv_for(std::chrono::milliseconds(100));
//     if (event) show(*event); else if (event.error() == base::RecvError::Closed) break;
//   }
//   // dropping the handle stops and joins: listen, then the worker, then speakers
//
// A session owns three joinable threads at most; every other engine thread is detached, joined by the
// caption worker, or owned elsewhere.
#pragma once

#include <memory>
#include <optional>

#include "base/channel.h"
#include "base/error.h"
#include "engine/controls.h"
#include "engine/event.h"
#include "engine/services/engine_services.h"
#include "engine/session_config.h"
#include "engine/startup/pipeline.h"

namespace tavro::engine {

class LiveSession {
 public:
  LiveSession(LiveSession&& other) noexcept;
  LiveSession& operator=(LiveSession&& other) noexcept;
  LiveSession(const LiveSession&) = delete;
  LiveSession& operator=(const LiveSession&) = delete;
  // ~LiveSession: live_session_stop, then the rest of the handle goes (the event receiver last).
  ~LiveSession();

  // events: the only reader of the session's events; it reports Closed once every thread of the session has
  // let go of its sender.
  base::Receiver<Event>& events();

  // pipeline: the pipeline the session runs.
  Pipeline pipeline() const;

 private:
  struct Parts;
  explicit LiveSession(std::unique_ptr<Parts> parts);

  friend Result<LiveSession> live_session_start(SessionConfig config, const EngineServices& services);
  friend Result<Controls> live_session_controls(LiveSession& session);
  friend void live_session_stop(LiveSession& session);

  std::unique_ptr<Parts> parts_;
};

// live_session_start: the running session. Its pack is first renewed from the built-in table
// (refreshed_pack). Fails, with nothing left running, with InvalidInput "the engine has no {service}" when a
// service the configuration needs is missing, and with Unavailable "{the thread's sentence}: {the start's
// error}" when one of its threads cannot be started ("failed to start the speaker thread", "... the notes
// thread", "... the caption thread", "... the translation thread", "... the listening thread").
[[nodiscard]] Result<LiveSession> live_session_start(SessionConfig config, const EngineServices& services);

// live_session_controls: a clone of the session's Controls; fails with Internal "controls exist until drop"
// once the session has been stopped.
[[nodiscard]] Result<Controls> live_session_controls(LiveSession& session);

// live_session_stop: stops the session, in this order: raises the stop and finishing flags; releases the
// session's translation engine under the model hold's lock (freeing a worker blocked on it); joins
// "tavro-listen"; drops the Controls, so that the worker's and the speakers thread's inputs close; joins the
// worker; joins "tavro-speakers". Returns when all have ended; at once for a session stopped already or
// whose threads have ended. Earlier clones of the Controls stay usable and do nothing.
void live_session_stop(LiveSession& session);

}  // namespace tavro::engine
