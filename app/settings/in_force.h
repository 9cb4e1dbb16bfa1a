// SettingsInForce: the settings in effect behind the settings lock, with the order in which saved changes
// set off their effects.
//
// It is read and written like any shared record of the application (a copy taken under the lock, a short
// change made under it). The apply path ("settings/apply.h") also takes a ticket under the lock when it
// stores a change, and later runs that change's effects in its turn: effects of changes saved one after the
// other run one after the other, in the order of their saves, so that no window or session ends on an older
// record than the one in force.
//
//   settings::SettingsInForce in_force{settings::settings_default()};
//   settings::Settings now = in_force.copy();
//   in_force.with([](settings::Settings& s) noexcept { s.room_view = true; });
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <type_traits>
#include <utility>

#include "settings/record.h"

namespace tavro::app::settings {

class SettingsInForce {
 public:
  SettingsInForce() = default;
  explicit SettingsInForce(Settings value) : value_(std::move(value)) {}
  SettingsInForce(const SettingsInForce&) = delete;
  SettingsInForce& operator=(const SettingsInForce&) = delete;

  // copy: the settings as they are now.
  Settings copy() const;
  // replace: puts `value` in force; the old record is dropped after the lock is let go.
  void replace(Settings value);

  // with: runs `change` on the settings under the lock and returns what it returns. `change` must not throw
  // and must not take another record's lock.
  template <class F>
  requires std::is_nothrow_invocable_v<F, Settings&>
  decltype(auto) with(F&& change) {
    std::lock_guard lock(mutex_);
    return std::forward<F>(change)(value_);
  }

  // read: runs `look` on the settings under the lock (the same rules as `with`).
  template <class F>
  requires std::is_nothrow_invocable_v<F, const Settings&>
  decltype(auto) read(F&& look) const {
    std::lock_guard lock(mutex_);
    return std::forward<F>(look)(value_);
  }

  // --- for the apply path ---
  // lock: the settings lock, held across one compute-save-store section.
  std::unique_lock<std::mutex> lock() const { return std::unique_lock(mutex_); }
  // held: the settings, for a section that holds lock().
  Settings& held() { return value_; }
  // ticket_take: the turn of the change just stored; call with lock() held.
  std::uint64_t ticket_take() { return next_ticket_++; }
  // turn_wait: waits until every change stored before `ticket` has run its effects. Never with lock() held.
  void turn_wait(std::uint64_t ticket);
  // turn_pass: the effects of `ticket` are done; the next change's may run.
  void turn_pass(std::uint64_t ticket);

 private:
  mutable std::mutex mutex_;
  Settings value_{};
  std::uint64_t next_ticket_ = 0;  // guarded by mutex_

  std::mutex turn_mutex_;
  std::condition_variable turn_changed_;
  std::uint64_t turn_ = 0;  // guarded by turn_mutex_: the ticket whose effects may run
};

// EffectsTurn: holds the turn of one ticket from its wait until it goes out of scope, so that a turn is
// always passed on, also when its effects end early.
class EffectsTurn {
 public:
  EffectsTurn(SettingsInForce& in_force, std::uint64_t ticket) : in_force_(in_force), ticket_(ticket) {
    in_force_.turn_wait(ticket_);
  }
  ~EffectsTurn() { in_force_.turn_pass(ticket_); }
  EffectsTurn(const EffectsTurn&) = delete;
  EffectsTurn& operator=(const EffectsTurn&) = delete;

 private:
  SettingsInForce& in_force_;
  std::uint64_t ticket_;
};

}  // namespace tavro::app::settings
