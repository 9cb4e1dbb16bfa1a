#include "settings/in_force.h"

namespace tavro::app::settings {

Settings SettingsInForce::copy() const {
  std::lock_guard lock(mutex_);
  return value_;
}

void SettingsInForce::replace(Settings value) {
  std::lock_guard lock(mutex_);
  std::swap(value_, value);
}

void SettingsInForce::turn_wait(std::uint64_t ticket) {
  std::unique_lock lock(turn_mutex_);
  turn_changed_.wait(lock, [&] { return turn_ == ticket; });
}

void SettingsInForce::turn_pass(std::uint64_t ticket) {
  {
    std::lock_guard lock(turn_mutex_);
    if (turn_ == ticket) ++turn_;
  }
  turn_changed_.notify_all();
}

}  // namespace tavro::app::settings
