#include "core/records/settings_facts.h"

#include <utility>

namespace tavro::app::core {

nlohmann::json SettingsFacts::run(const Make& make) {
  {
    std::lock_guard lock(mutex_);
    if (run_) return *run_;
  }
  nlohmann::json made = make();
  std::lock_guard lock(mutex_);
  if (!run_) run_ = made;
  return *run_;
}

nlohmann::json SettingsFacts::readiness(const ReadinessKey& key, const Make& make) {
  {
    std::lock_guard lock(mutex_);
    if (readiness_key_ == key) return readiness_;
  }
  nlohmann::json made = make();
  std::lock_guard lock(mutex_);
  readiness_key_ = key;
  readiness_ = made;
  return made;
}

}  // namespace tavro::app::core
