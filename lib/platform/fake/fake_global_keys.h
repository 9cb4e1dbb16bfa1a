// FakeGlobalKeys: global keys for tests: grabs are recorded, combinations marked busy are refused, and
// press() and release() deliver a press or a release of a grabbed combination to the handler on the caller's
// thread.
#pragma once

#include <mutex>
#include <vector>

#include "platform/global_keys.h"

namespace tavro::platform {

class FakeGlobalKeys final : public GlobalKeys {
 public:
  explicit FakeGlobalKeys(KeyPressHandler handler) : handler_(std::move(handler)) {}

  Result<void> grab(const KeyAccelerator& accelerator) override;
  void release(const KeyAccelerator& accelerator) override;

  // held_elsewhere: another client holds `accelerator`; grabbing it is refused as busy.
  void held_elsewhere(const KeyAccelerator& accelerator);
  // press: a press of `accelerator`; answers whether it reached the handler (only grabbed ones do).
  bool press(const KeyAccelerator& accelerator);
  // release: a release of `accelerator`; answers whether it reached the handler (only grabbed ones do).
  bool release_key(const KeyAccelerator& accelerator);
  // grabbed: the grabs held now, in the order they were made.
  std::vector<KeyAccelerator> grabbed() const;

 private:
  bool deliver(const KeyAccelerator& accelerator, bool released);

  KeyPressHandler handler_;
  mutable std::mutex mutex_;
  std::vector<KeyAccelerator> grabbed_;
  std::vector<KeyAccelerator> elsewhere_;
};

}  // namespace tavro::platform
