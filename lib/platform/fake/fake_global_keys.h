// FakeGlobalKeys: global keys for tests: grabs are recorded, combinations marked busy are refused, and
// press() delivers a press of a grabbed combination to the handler on the caller's thread.
#pragma once

#include <mutex>
#include <vector>

#include "platform/global_keys.h"

namespace tavro::platform {

class FakeGlobalKeys final : public GlobalKeys {
 public:
  explicit FakeGlobalKeys(KeyPressHandler handler) : handler_(std::move(handler)) {}

  Result<void> grab(const Accelerator& accelerator) override;
  void release(const Accelerator& accelerator) override;

  // held_elsewhere: another client holds `accelerator`; grabbing it is refused as busy.
  void held_elsewhere(const Accelerator& accelerator);
  // press: a press of `accelerator`; answers whether it reached the handler (only grabbed ones do).
  bool press(const Accelerator& accelerator);
  // grabbed: the grabs held now, in the order they were made.
  std::vector<Accelerator> grabbed() const;

 private:
  KeyPressHandler handler_;
  mutable std::mutex mutex_;
  std::vector<Accelerator> grabbed_;
  std::vector<Accelerator> elsewhere_;
};

}  // namespace tavro::platform
