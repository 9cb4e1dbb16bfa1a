// Held: the member `shortcuts` of AppState: the global-key facility once installed, the action accelerators
// registered with it, the actions the last registration pass could not register, and the pause the settings
// page asks for while it records keys.
//
//   hold.register_pass(shortcuts_wanted(copy));   // keeps what is unchanged, grabs the rest in action order
//   hold.paused = true; ++hold.generation;        // (shortcuts_pause_set) the next pass releases every grab
//
// The registered map and the busy list each have their own lock and no code holds both: a pass numbers itself
// under the first and writes its busy list under the second only when no later pass wrote one first.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "base/error.h"
#include "core/records/closing_threads.h"
#include "platform/global_keys.h"

namespace tavro::app::core {

namespace testing {
struct CoreInside;
}

class Held {
 public:
  // install: keeps `keys` (dropping one held before, and what it held).
  void install(std::unique_ptr<platform::GlobalKeys> keys);
  // register_pass: while `paused`, releases every registration (the busy list stays). Otherwise releases the
  // registrations `wanted` no longer has (or has with other keys) and grabs the others in action order; a grab
  // refused, or keys an action with a lower number already wants, make the action busy. Nothing without a
  // facility.
  void register_pass(const std::map<std::uint8_t, platform::KeyAccelerator>& wanted);
  // trial_grab: whether the desktop would let this program have `accelerator`: unless this program holds it
  // already, grabs it and lets it go again at once. Fails with the facility's error (Unavailable
  // platform::kKeyBusy when another client holds it); succeeds without a facility, which has nothing to ask.
  [[nodiscard]] Result<void> trial_grab(const platform::KeyAccelerator& accelerator);
  // key_hold: grabs `key` beside the actions' registrations (speak-to-type's Escape, Enter and Tab while its
  // indicator needs them), or with `on` false lets it go; register_pass never releases these. A refused grab
  // is not kept. Nothing without a facility.
  void key_hold(const platform::KeyAccelerator& key, bool on);
  // key_held: whether key_hold holds `key` now.
  bool key_held(const platform::KeyAccelerator& key) const;
  // busy: the actions whose registration failed in the last pass.
  std::vector<std::uint8_t> busy() const;
  // release_all: ends the pause expiries, every grab, and drops the facility (at exit, before the records its
  // handler reads go).
  void release_all();

  // generation: counts the pause changes and the changes of keys; a pause expiry acts only while it still
  // equals the value its pause left.
  std::atomic<std::uint64_t> generation{0};
  // paused: the settings page records keys; every grab is released meanwhile.
  std::atomic<bool> paused{false};
  // expiries: the pause expiries' threads, each sleeping on the App's clock.
  ClosingThreads expiries;

 private:
  friend struct testing::CoreInside;
  mutable std::mutex registered_mutex_;  // keys_, registered_, held_keys_, passes_
  std::unique_ptr<platform::GlobalKeys> keys_;
  std::map<std::uint8_t, platform::KeyAccelerator> registered_;
  std::vector<platform::KeyAccelerator> held_keys_;  // key_hold's
  std::uint64_t passes_ = 0;

  mutable std::mutex busy_mutex_;  // busy_, busy_pass_
  std::vector<std::uint8_t> busy_;
  std::uint64_t busy_pass_ = 0;
};

}  // namespace tavro::app::core
