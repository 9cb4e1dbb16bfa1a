// EngineSlot: the part of AppState through which the application owns the one engine host that runs at a
// time: the host thread that drives a live session, or in preview mode the scripted preview. Everything
// that needs to know whether captions are running, or needs to reach the running session, asks here.
//
// The slot is a record of independent cells, each behind its own lock or atomic: the cells the host shares
// (HostCells, "core/state/host_cells.h"), the installed host (HostRun, "core/state/host_run.h"), the gate
// of the latest host, the kept capture share, the count of installs and the model kind of the live start.
//
//   if (!app.state().engine.engine_alive()) app.state().engine.warm().warm_prepare(config);
//   app.state().engine.host_install([&] { return std::optional<HostBody>(body); });
//   app.state().engine.engine_stop();   // stops the host and joins its thread
//
// Installed host: none → installed (host_install) → ending (the user asked to end: engine_present false,
// session_live true while its thread runs and it is not lingering) → returned (its thread's work is done:
// nothing reports it alive or live any more) → taken (a stop or the next install).
//
// Lock order: the run before the status, the gate and the capture share (an install holds the run while it
// empties the status, swaps the gate and, for a live start, chooses the capture share); controls before
// extra pairs ("core/engine_slot/session_operations.h"). No query holds the status while it takes the run. Joining a
// host's thread and waiting on a gate never happen under any lock of the slot. Any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "core/records/guarded.h"
#include "core/state/capture_share.h"
#include "core/state/host_cells.h"
#include "core/state/host_gate.h"
#include "core/state/host_run.h"
#include "engine/controls.h"
#include "engine/models/live_warm_share.h"

namespace tavro::app::core {

// Values of the model kind: what a live session translates with; read only for the model id of an
// improvement mark ("tavro" for kModelTavro, "base" otherwise).
inline constexpr std::uint8_t kModelBase = 0;   // the base translation model
inline constexpr std::uint8_t kModelTavro = 1;  // the base model with the program's own adapter
inline constexpr std::uint8_t kModelNone = 2;   // no translation model (and whenever no host is alive)

// kStopCheckEvery: how often engine_stop_within looks whether the host's thread has finished.
inline constexpr base::Duration kStopCheckEvery = std::chrono::milliseconds(20);

// HostPrepare: the part of an install that runs under the slot's run lock before anything is replaced: it
// answers the new host's body, or none to install nothing. It may take the capture share's lock, and the
// locks of AppState's records, but no other lock of the slot, and must not throw (a throw ends the process:
// the lock is never left half-changed).
using HostPrepare = std::function<std::optional<HostBody>()>;

class EngineSlot {
 public:
  // EngineSlot: empty, over the warm-up share `warm`, which must not be null.
  explicit EngineSlot(std::shared_ptr<engine::LiveWarmShare> warm);
  // ~EngineSlot: engine_stop.
  ~EngineSlot();
  EngineSlot(const EngineSlot&) = delete;
  EngineSlot& operator=(const EngineSlot&) = delete;

  // warm: the warm-up share every session of this run is given.
  engine::LiveWarmShare& warm() const { return *cells_.warm; }
  const std::shared_ptr<engine::LiveWarmShare>& warm_share() const { return cells_.warm; }
  // cells: the cells every installed host shares.
  const HostCells& cells() const { return cells_; }
  // capture_share: the capture kept for the next run (the live start makes and chooses it).
  Guarded<std::optional<CaptureShare>>& capture_share() { return capture_share_; }

  // --- queries: none blocks beyond the cells' locks ---
  // engine_present: a host is installed, the user has not asked it to end, and its thread has not returned.
  bool engine_present() const;
  // engine_expected: engine_present, or a background restart under way will install a host (it stopped the
  // session and installs the next).
  bool engine_expected() const;
  // engine_alive: engine_present, and (read after the run's lock is let go) the status is not "failed".
  bool engine_alive() const;
  // session_live: a host is installed whose thread has not returned, and it is not ending while lingering.
  bool session_live() const;
  // engine_loading: engine_alive, and the host has reported nothing yet or its state is "loading".
  bool engine_loading() const;
  // status_failed: the status holds an object whose "state" is the string "failed".
  bool status_failed() const;
  // engine_capture_state: kModelNone when no engine is alive, else the model kind of the live start.
  std::uint8_t engine_capture_state() const;
  // engine_controls: a clone of the running session's Controls, or none.
  std::optional<engine::Controls> engine_controls() const;
  // host_installed: whether a host is installed, in whatever state.
  bool host_installed() const;
  // paused: the user paused listening. starting: a start of listening is under way.
  bool paused() const { return engine::flag_is_set(cells_.paused); }
  bool starting() const { return starting_.load(); }
  // run_count: how many hosts were installed so far.
  std::uint64_t run_count() const { return run_count_.load(); }
  // gate: the gate of the latest host, or null before the first install.
  std::shared_ptr<Gate> gate() const { return gate_.copy(); }

  // --- actions ---
  void set_paused(bool on) { engine::store_flag(cells_.paused, on); }
  void set_starting(bool on) { starting_.store(on); }
  // model_kind_set: the model kind of the live session being started (kModelBase, kModelTavro, kModelNone).
  void model_kind_set(std::uint8_t kind) { model_kind_.replace(kind); }

  // engine_stop: takes the host out, raises its stop flag, closes its channel and joins its thread. Nothing
  // without a host.
  void engine_stop();
  // engine_stop_with: when the host lingers over an ended meeting: raises its release flag and, with
  // `stop_now`, takes it out and stops it as engine_stop does. Otherwise nothing.
  void engine_stop_with(bool stop_now);
  // engine_stop_within: takes the host out, raises its stop flag and closes its channel, then looks every
  // kStopCheckEvery (on `clock`) whether its thread has returned, until `timeout` has passed: a returned
  // thread is joined (true); one still running is let go (false): kept here, no longer waited for by the
  // exit, and host_let_go() says so, so that the program ends its process at once rather than free the
  // state that thread still reads.
  bool engine_stop_within(base::Duration timeout, base::Clock& clock);
  // host_let_go: whether engine_stop_within let a host go that had not returned.
  bool host_let_go() const;
  // host_ending_raise: raises the installed host's ending flag; nothing without a host.
  void host_ending_raise();

  // host_install: replaces the installed host, holding the run's lock throughout: `prepare` first; when it
  // answers a body, the previous host is told to stop (stop raised, channel closed) and its thread handed to
  // the new host's, which joins it; four new flags and a new channel; the host's number (run_count, then
  // raised); the status emptied; the gate swapped; the new host's thread started ("tavro-host") and stored.
  // The caller never waits for the previous host. Answers whether a host was installed. A host thread that
  // cannot be started ends the process ("failed to spawn thread").
  bool host_install(const HostPrepare& prepare);

  // gate_swap: stores a new, closed gate as the latest; answers it and the previous one (null before the
  // first).
  std::pair<std::shared_ptr<Gate>, std::shared_ptr<Gate>> gate_swap();

  // engine_send_glossaries: sends the user's glossary and the team glossary as one message on the installed
  // host's channel; nothing without a host, and a closed channel drops it.
  void engine_send_glossaries(std::string_view glossary, std::string_view team_glossary);

 private:
  HostCells cells_;
  Guarded<std::optional<HostRun>> run_;
  Guarded<std::shared_ptr<Gate>> gate_;
  Guarded<std::optional<CaptureShare>> capture_share_;
  Guarded<std::uint8_t> model_kind_{kModelNone};
  std::atomic<std::uint64_t> run_count_{0};
  std::atomic<bool> starting_{false};
  // let_go_: the hosts engine_stop_within let go, joined when the slot goes (their stop flags are raised).
  Guarded<std::vector<HostThread>> let_go_;
};

}  // namespace tavro::app::core
