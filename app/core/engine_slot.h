// EngineSlot: the engine cells of AppState, as far as the start-up, the tray and a second start need them:
// the application's warm-up share and the three states they ask about. The running session's own cells (its
// host thread, controls and status) come with the code that starts a session; until then no engine is ever
// alive.
//
//   if (!app.state().engine.engine_alive()) app.state().engine.warm().warm_prepare(config);
#pragma once

#include <atomic>
#include <memory>

#include "engine/models/live_warm_share.h"

namespace tavro::app {

class EngineSlot {
 public:
  // EngineSlot: holds `warm`, which must not be null.
  explicit EngineSlot(std::shared_ptr<engine::LiveWarmShare> warm) : warm_(std::move(warm)) {}
  EngineSlot(const EngineSlot&) = delete;
  EngineSlot& operator=(const EngineSlot&) = delete;

  // warm: the warm-up share every session of this run is given.
  engine::LiveWarmShare& warm() const { return *warm_; }
  const std::shared_ptr<engine::LiveWarmShare>& warm_share() const { return warm_; }

  // engine_alive: a session's host is installed and has not ended.
  bool engine_alive() const { return alive_.load(); }
  // paused: the user paused listening.
  bool paused() const { return paused_.load(); }
  // starting: a start of listening is under way.
  bool starting() const { return starting_.load(); }

  // The writers of the three states: the session code (and tests).
  void set_alive(bool on) { alive_.store(on); }
  void set_paused(bool on) { paused_.store(on); }
  void set_starting(bool on) { starting_.store(on); }

 private:
  std::shared_ptr<engine::LiveWarmShare> warm_;
  std::atomic<bool> alive_{false};
  std::atomic<bool> paused_{false};
  std::atomic<bool> starting_{false};
};

}  // namespace tavro::app
