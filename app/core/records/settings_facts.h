// SettingsFacts: the parts of the get_settings answer that are not gathered afresh at every ask
// ("settings/commands.h"): the facts fixed for the run, made once (at start-up), and the readiness of the
// settings, made again only when its key changes: other settings in force, an install that ended (it puts
// model files in place without changing a setting) or the graphics probe's word.
//
//   const nlohmann::json run = state.settings_facts.run([&] { return settings::run_payload(facts); });
//   const nlohmann::json ready = state.settings_facts.readiness(key, [&] { return settings::readiness_payload(...); });
//
// A part is made outside the lock: two asks at once may both make it, and the later one is kept.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "settings/record.h"

namespace tavro::app::core {

// ReadinessKey: what the readiness part is made from.
struct ReadinessKey {
  settings::Settings settings;           // the settings in force
  std::uint64_t installs_ended = 0;      // InstallSlot::ended
  std::optional<std::string> gpu_probe;  // the graphics probe's word, none before a probe
  friend bool operator==(const ReadinessKey&, const ReadinessKey&) = default;
};

class SettingsFacts {
 public:
  using Make = std::function<nlohmann::json()>;

  // run: the part fixed for the run: made by `make` at the first ask, then kept.
  nlohmann::json run(const Make& make);
  // readiness: the part kept for `key`; made by `make` and kept when the key differs from the kept one.
  nlohmann::json readiness(const ReadinessKey& key, const Make& make);

 private:
  std::mutex mutex_;
  std::optional<nlohmann::json> run_;          // guarded by mutex_
  std::optional<ReadinessKey> readiness_key_;  // guarded by mutex_
  nlohmann::json readiness_;                   // guarded by mutex_
};

}  // namespace tavro::app::core
