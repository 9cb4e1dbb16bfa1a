// SharingModels: a fake of the shared translation engines that shares like the real registry: one engine per
// model path, every start one more user of it; the engines carry a handle, so translators can be built over
// them. For the tests of model loading and the warm-up.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/stop_flag.h"
#include "engine/models/handle_model.h"
#include "engine/services/translation_models.h"
#include "engine/shared_values.h"

namespace tavro::engine::testing {

class SharingModels final : public TranslationModels {
 public:
  std::vector<translate::TranslationError> failures;  // fail the next starts, in order
  SharedFlag raise_on_start;                          // raised as an engine comes up (a drop meanwhile)
  std::function<void()> on_start;                     // runs first in every start, outside the lock

  [[nodiscard]] std::expected<RunningModelRef, translate::TranslationError> shared_engine_start(
      const translate::EngineConfig& config, const SharedFlag& stop) override {
    if (on_start) on_start();
    std::lock_guard lock(mutex_);
    ++starts;
    if (flag_is_set(stop)) return std::unexpected(translate::TranslationError::stopped());
    if (!failures.empty()) {
      auto error = failures.front();
      failures.erase(failures.begin());
      return std::unexpected(error);
    }
    if (raise_on_start) raise_flag(raise_on_start);
    RunningModelRef& engine = engines_[config.model_path.string()];
    if (!engine) engine = handle_model();
    ++users_[engine];
    return engine;
  }

  void shared_engine_release(const RunningModelRef& engine) override {
    std::lock_guard lock(mutex_);
    --users_[engine];
  }

  std::optional<LanguagePair> pack_for_pair(const LanguagePair&) const override { return std::nullopt; }
  translate::JargonTable jargon_list(std::span<const translate::JargonTerm>) const override { return {}; }

  int users(const RunningModelRef& engine) {
    std::lock_guard lock(mutex_);
    return users_[engine];
  }

  // handle_engine: an engine carrying a handle whose model never starts (nothing here asks it).
  static RunningModelRef handle_model() {
    auto shared = std::make_shared<translate::SharedEngine>(
        translate::EngineConfig{},
        [](const translate::EngineConfig&, const base::StopFlag&)
            -> std::expected<std::shared_ptr<translate::ServerHandle>, translate::TranslationError> {
          return std::unexpected(translate::TranslationError::stopped());
        },
        base::system_clock());
    return std::make_shared<HandleModel>(translate::EngineHandle(shared, nullptr, 1, translate::UserKind::Session));
  }

  std::atomic<int> starts{0};

 private:
  std::mutex mutex_;
  std::map<std::string, RunningModelRef> engines_;
  std::map<RunningModelRef, int> users_;
};

}  // namespace tavro::engine::testing
