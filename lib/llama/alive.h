// The count of in-process models alive now, so that the program can wait at exit until every model has been
// dropped (llama.cpp must not be inside a model when the process ends).
//
//   // at exit:
//   if (!tavro::llama::in_process_wait_idle(std::chrono::seconds(5))) log_line("tavro", "a model is still in use");
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "base/clock.h"

namespace tavro::llama {

namespace testing {
struct LlamaInside;  // "llama/testing/llama_inside.h"
}

// LiveModels: a count with a wait for zero. Thread-safe.
class LiveModels {
 public:
  // add: one more model.
  void add();
  // remove: one model less (never below 0); wakes every waiter when the count reaches 0.
  void remove();
  // wait_idle: true when the count is 0, at once or before `timeout` passes on `clock`; false otherwise.
  bool wait_idle(base::Duration timeout, base::Clock& clock = base::system_clock());

 private:
  friend struct testing::LlamaInside;

  mutable std::mutex mutex_;
  std::condition_variable idle_;
  std::uint64_t count_ = 0;
};

// live_models: the process's count of loaded in-process models.
LiveModels& live_models();

// in_process_wait_idle: live_models().wait_idle(timeout): true when every in-process model has been dropped
// (at once or within `timeout`), false when the timeout passed first.
bool in_process_wait_idle(base::Duration timeout);

}  // namespace tavro::llama
