// A data protection for tests: seals for one named user, so a text sealed for "ann" does not open for "bob",
// without a key file. The sealed text hides the plain bytes and carries a checksum, so a changed byte does not
// open either; protect can be made to fail.
//
//   auto protection = std::make_shared<tavro::platform::FakeDataProtection>("ann");
//   protection->fail_protect(true);   // the next seals answer kNotEncrypted
#pragma once

#include <atomic>
#include <string>

#include "platform/data_protection.h"

namespace tavro::platform {

class FakeDataProtection final : public DataProtection {
 public:
  explicit FakeDataProtection(std::string user) : user_(std::move(user)) {}

  Result<std::string> protect(std::string_view plain, std::string_view associated) override;
  Result<std::string> unprotect(std::string_view sealed, std::string_view associated) override;

  void fail_protect(bool on) { fail_protect_.store(on); }

 private:
  std::string user_;
  std::atomic<bool> fail_protect_{false};
};

}  // namespace tavro::platform
