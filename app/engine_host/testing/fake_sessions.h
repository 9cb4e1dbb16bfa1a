// FakeSessions: a SessionStarter for tests whose sessions the test drives: it sends each session's events,
// reads the commands that reached it and ends its event channel; a start can be refused. Any thread.
//
//   FakeSessions sessions;
//   services.start = sessions.starter();
//   ... start a host ...
//   FakeSessions::Session& s = sessions.await_session(0);
//   (void)s.events.send(engine::Event{engine::Event::Discard{.id = 3}});
//   auto command = s.commands.recv_for(std::chrono::seconds(30));   // what the host sent the session
//   s.events.reset();                                               // the session ends by itself
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "base/channel.h"
#include "engine/context_store.h"
#include "engine/pack_slot.h"
#include "engine/shared_values.h"
#include "engine_host/listening/session_handle.h"

namespace tavro::app::engine_host::testing {

class FakeSessions {
 public:
  // Session: the test's ends of one started session.
  struct Session {
    engine::SessionConfig config;                           // what the host started it with
    SessionStart start;                                     // and the start's other values
    base::Sender<engine::Event> events;                     // the session's events; reset() ends them
    base::Receiver<engine::Command> commands;               // what the session's Controls sent
    engine::Controls controls;                              // a clone of its Controls (its paused and finishing flags)
    engine::SharedFlag dropped = engine::make_flag(false);  // the host dropped the session
  };

  // refuse: the next starts fail with Unavailable `text`.
  std::optional<std::string> refuse;

  SessionStarter starter() {
    return [this](engine::SessionConfig config, const SessionStart& start) -> Result<std::unique_ptr<SessionHandle>> {
      if (refuse) return fail(ErrorKind::Unavailable, *refuse);
      auto [events_tx, events_rx] = base::unbounded_channel<engine::Event>();
      auto [commands_tx, commands_rx] = base::unbounded_channel<engine::Command>();
      engine::Controls controls{.commands = commands_tx,
                                .viewing = engine::make_flag(false),
                                .pack_slot = std::make_shared<engine::PackSlot>(),
                                .finishing = engine::make_flag(false),
                                .paused = engine::make_flag(config.start_paused),
                                .store = std::make_shared<engine::ContextStore>(engine::ContextTexts{})};
      auto session = std::make_shared<Session>(Session{
          .config = config, .start = start, .events = events_tx, .commands = commands_rx, .controls = controls});
      {
        std::lock_guard lock(mutex_);
        sessions_.push_back(session);
      }
      changed_.notify_all();
      return std::make_unique<Handle>(std::move(events_rx), std::move(controls), session->dropped);
    };
  }

  // await_session: the `index`-th session started (from 0), once it is; fails the test after 30 s.
  Session& await_session(std::size_t index) {
    std::unique_lock lock(mutex_);
    const bool started = changed_.wait_for(lock, std::chrono::seconds(30), [&] { return sessions_.size() > index; });
    if (!started) throw std::runtime_error("no session started");
    return *sessions_[index];
  }

  std::size_t count() const {
    std::lock_guard lock(mutex_);
    return sessions_.size();
  }

 private:
  class Handle final : public SessionHandle {
   public:
    Handle(base::Receiver<engine::Event> events, engine::Controls controls, engine::SharedFlag dropped)
        : events_(std::move(events)), controls_(std::move(controls)), dropped_(std::move(dropped)) {}
    ~Handle() override { engine::raise_flag(dropped_); }
    SessionReceive session_receive(base::Duration limit, base::Clock& clock) override {
      auto event = events_.recv_for(limit, clock);
      if (event) return std::move(*event);
      if (event.error() == base::RecvError::Closed) return SessionClosed{};
      return SessionTimedOut{};
    }
    engine::Controls session_controls() override { return controls_; }

   private:
    base::Receiver<engine::Event> events_;
    engine::Controls controls_;
    engine::SharedFlag dropped_;
  };

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<Session>> sessions_;
};

}  // namespace tavro::app::engine_host::testing
