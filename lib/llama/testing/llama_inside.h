// For tests: what the in-process models keep inside, read under their locks.
#pragma once

#include <cstdint>
#include <mutex>

#include "llama/alive.h"
#include "llama/in_process_model.h"

namespace tavro::llama::testing {

struct LlamaInside {
  // last_request: the cache use of the model's last request that got as far as decoding its prompt.
  static InProcessModel::RequestStats last_request(const InProcessModel& model) {
    std::lock_guard lock(model.mutex_);
    return {model.state_.prompt_tokens, model.state_.reused_tokens};
  }
  // live_count: the models the count holds alive now.
  static std::uint64_t live_count(const LiveModels& models) {
    std::lock_guard lock(models.mutex_);
    return models.count_;
  }
};

}  // namespace tavro::llama::testing
