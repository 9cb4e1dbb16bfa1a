// FakeVault: a credential vault in memory, with failures a test turns on, and what it was asked.
//
//   auto vault = std::make_shared<FakeVault>();
//   vault->fail_remove = true;
//   auto record = account_record_open(file, vault);
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "account/credential_vault.h"

namespace tavro::app::account::testing {

class FakeVault final : public CredentialVault {
 public:
  Result<void> store(std::string_view credential) override {
    std::lock_guard lock(mutex_);
    ++stores;
    if (fail_store) return fail(ErrorKind::Io, "the vault refused to store");
    held = std::string(credential);
    return {};
  }
  std::optional<std::string> load() override {
    std::lock_guard lock(mutex_);
    ++loads;
    return held;
  }
  Result<void> remove() override {
    std::lock_guard lock(mutex_);
    ++removes;
    if (fail_remove) return fail(ErrorKind::Io, "the vault refused to remove");
    held.reset();
    return {};
  }

  // Set by the test before use, read after it (the vault's own calls take the lock).
  std::optional<std::string> held;
  bool fail_store = false;
  bool fail_remove = false;
  int stores = 0;
  int loads = 0;
  int removes = 0;

 private:
  std::mutex mutex_;
};

}  // namespace tavro::app::account::testing
