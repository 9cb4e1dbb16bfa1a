/*
 * Starts an engine session and hands it on as a SessionHandle: the starter takes the controls from
 * the running session, then moves both into one handle, which turns each wait for an event into
 * one of three results.
 */
#include "engine_host/listening/session_handle.h"

#include <utility>

namespace tavro::app::engine_host {

LiveSessionHandle::LiveSessionHandle(engine::LiveSession session, engine::Controls controls)
    : controls_(std::move(controls)), session_(std::move(session)) {}

SessionReceive LiveSessionHandle::session_receive(base::Duration limit, base::Clock& clock) {
  auto event = session_.events().recv_for(limit, clock);
  if (event) return std::move(*event);
  // Closed is the one error told apart; whatever else recv_for reports counts as a timeout, after
  // which the caller may wait again.
  if (event.error() == base::RecvError::Closed) return SessionClosed{};
  return SessionTimedOut{};
}

SessionStarter live_session_starter(EngineServicesFor services_for) {
  return [services_for = std::move(services_for)](engine::SessionConfig config,
                                                  const SessionStart& start) -> Result<std::unique_ptr<SessionHandle>> {
    engine::LiveSession session = TAVRO_TRY(engine::live_session_start(std::move(config), services_for(start)));
    engine::Controls controls = TAVRO_TRY(engine::live_session_controls(session));
    return std::make_unique<LiveSessionHandle>(std::move(session), std::move(controls));
  };
}

}  // namespace tavro::app::engine_host
