#include "meeting/rehearsal/deadline_watch.h"

#include "base/log.h"
#include "core/app.h"
#include "meeting/rehearsal/rehearsal_session.h"

namespace tavro::app::meeting {
namespace {

enum class Look : std::uint8_t { Again, End };

// look_once: ends the session when its deadline has come; End when the watch is over.
Look look_once(const std::weak_ptr<core::RehearsalSlot>& weak, std::uint64_t id, base::SteadyTime deadline,
               base::Clock& clock) {
  const std::shared_ptr<core::RehearsalSlot> slot = weak.lock();
  if (!slot) return Look::End;
  return slot->with([&](std::shared_ptr<RehearsalSession>& session) noexcept {
    if (!session || session->id != id || session->deadline != deadline) return Look::End;
    if (clock.now() < deadline) return Look::Again;
    // The whole expiry happens under the slot's lock, so that a command sees either the whole session or none.
    const std::shared_ptr<RehearsalSession> expired = std::move(session);
    expired->stop->store(true);
    rehearsal_model_close(*expired->model, *expired->releases);
    return Look::End;
  });
}

}  // namespace

void rehearsal_deadline_watch(core::App& app, std::weak_ptr<core::RehearsalSlot> slot, std::uint64_t id,
                              base::SteadyTime deadline) {
  core::ClosingThreads& owner = app.records().rehearsal.watchers;
  base::Clock& clock = app.clock();
  auto started = owner.start({.name = "tavro-rehearsal"}, [&owner, &clock, slot = std::move(slot), id, deadline] {
    while (look_once(slot, id, deadline, clock) == Look::Again) {
      if (owner.rest(clock, kDeadlineLook)) return;
    }
  });
  if (!started) base::log_line("tavro", "failed to start the rehearsal's deadline watch");
}

}  // namespace tavro::app::meeting
