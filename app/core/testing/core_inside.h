// CoreInside: what tests read of the program's records beyond what the program asks of them: the threads still
// running in a record that owns threads, whether the desktop's global keys were installed, how many handlers a
// window has, whether a host's gate opened, and the poisoned state a holder that failed under a lock leaves.
//
//   EXPECT_EQ(testing::CoreInside::running(app.records().changes), 0u);
//   testing::CoreInside::poison(app.state().install_job);
#pragma once

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <string_view>

#include "core/records/closing_threads.h"
#include "core/records/shortcut_held.h"
#include "core/state/host_gate.h"
#include "core/state/install_slot.h"
#include "core/windows/boot_watchdog.h"
#include "core/windows/window_events.h"

namespace tavro::app::core::testing {

struct CoreInside {
  // running: the started threads (ClosingThreads::start) whose bodies have not returned yet.
  static std::size_t running(ClosingThreads& threads) {
    std::lock_guard lock(threads.threads_mutex);
    return static_cast<std::size_t>(std::count_if(threads.started_.begin(), threads.started_.end(),
                                                  [](const auto& job) { return !job.ended->load(); }));
  }
  // running: the watchdogs that have not ended.
  static std::size_t running(const BootWatchdogs& watchdogs) {
    std::lock_guard lock(watchdogs.mutex_);
    return static_cast<std::size_t>(std::count_if(watchdogs.watches_.begin(), watchdogs.watches_.end(),
                                                  [](const auto& w) { return !w.done->load(); }));
  }
  // installed: whether the desktop's global-key facility is installed.
  static bool installed(const Held& held) {
    std::lock_guard lock(held.registered_mutex_);
    return held.keys_ != nullptr;
  }
  // count: the handlers of the window `label`.
  static std::size_t count(const WindowHandlers& handlers, std::string_view label) {
    return handlers.handlers_.read([&](const auto& all) noexcept -> std::size_t {
      const auto found = all.find(label);
      return found == all.end() ? 0 : found->second.size();
    });
  }
  // is_open: whether the gate has been opened.
  static bool is_open(Gate& gate) {
    std::lock_guard lock(gate.mutex_);
    return gate.open_;
  }
  // poison: marks the slot as a holder that failed inside would leave it.
  static void poison(InstallSlot& slot) {
    std::lock_guard lock(slot.mutex_);
    slot.poisoned_ = true;
  }
};

}  // namespace tavro::app::core::testing
