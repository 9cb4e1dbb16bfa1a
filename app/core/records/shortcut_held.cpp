#include "core/records/shortcut_held.h"

#include <algorithm>
#include <utility>

namespace tavro::app::core {
namespace {

using Wanted = std::map<std::uint8_t, platform::KeyAccelerator>;

// wanted_lower: whether an action numbered below `action` wants the same keys (only a hand-edited settings
// file gives two actions equal keys; the lower number keeps them).
bool wanted_lower(const Wanted& wanted, std::uint8_t action, const platform::KeyAccelerator& keys) {
  return std::ranges::any_of(wanted, [&](const auto& other) { return other.first < action && other.second == keys; });
}

bool holds(const std::vector<platform::KeyAccelerator>& list, const platform::KeyAccelerator& key) {
  return std::ranges::find(list, key) != list.end();
}

}  // namespace

void Held::install(std::unique_ptr<platform::GlobalKeys> keys) {
  std::unique_ptr<platform::GlobalKeys> old;
  {
    std::lock_guard lock(registered_mutex_);
    old = std::exchange(keys_, std::move(keys));
    registered_.clear();
    held_keys_.clear();
  }
  std::lock_guard lock(busy_mutex_);
  busy_.clear();
}

void Held::register_pass(const Wanted& wanted) {
  std::vector<std::uint8_t> refused;
  std::uint64_t pass = 0;
  {
    std::lock_guard lock(registered_mutex_);
    if (!keys_) return;
    pass = ++passes_;
    if (paused.load()) {
      for (const auto& [action, keys] : registered_) keys_->release(keys);
      registered_.clear();
      return;
    }
    for (auto it = registered_.begin(); it != registered_.end();) {
      const auto want = wanted.find(it->first);
      if (want == wanted.end() || want->second != it->second || wanted_lower(wanted, it->first, it->second)) {
        keys_->release(it->second);
        it = registered_.erase(it);
      } else {
        ++it;
      }
    }
    for (const auto& [action, keys] : wanted) {
      if (registered_.contains(action)) continue;
      if (!wanted_lower(wanted, action, keys) && keys_->grab(keys)) {
        registered_.emplace(action, keys);
      } else {
        refused.push_back(action);
      }
    }
  }
  std::lock_guard lock(busy_mutex_);
  if (pass > busy_pass_) {
    busy_ = std::move(refused);
    busy_pass_ = pass;
  }
}

Result<void> Held::trial_grab(const platform::KeyAccelerator& accelerator) {
  std::lock_guard lock(registered_mutex_);
  if (!keys_) return {};
  // Keys this program holds already are its own to give; a trial would end that grab.
  if (holds(held_keys_, accelerator) ||
      std::ranges::any_of(registered_, [&](const auto& entry) { return entry.second == accelerator; })) {
    return {};
  }
  TAVRO_TRY(keys_->grab(accelerator));
  keys_->release(accelerator);
  return {};
}

void Held::key_hold(const platform::KeyAccelerator& key, bool on) {
  std::lock_guard lock(registered_mutex_);
  if (!keys_) return;
  const bool held = holds(held_keys_, key);
  if (on && !held && keys_->grab(key)) held_keys_.push_back(key);
  if (!on && held) {
    keys_->release(key);
    std::erase(held_keys_, key);
  }
}

bool Held::key_held(const platform::KeyAccelerator& key) const {
  std::lock_guard lock(registered_mutex_);
  return holds(held_keys_, key);
}

std::vector<std::uint8_t> Held::busy() const {
  std::lock_guard lock(busy_mutex_);
  return busy_;
}

void Held::release_all() {
  expiries.close();
  std::unique_ptr<platform::GlobalKeys> keys;
  {
    std::lock_guard lock(registered_mutex_);
    if (keys_) {
      for (const auto& [action, accelerator] : registered_) keys_->release(accelerator);
      for (const auto& key : held_keys_) keys_->release(key);
    }
    registered_.clear();
    held_keys_.clear();
    keys = std::move(keys_);
  }
}

}  // namespace tavro::app::core
