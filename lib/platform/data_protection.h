// DataProtection: the system's per-user protection of small secrets (a credential, the own voice's data): what
// it seals only the same user on the same machine can open again, and a sealed text that was changed does not
// open. Linux has no such service of the session itself; its stand-in (linux/key_file_protection.h) seals with
// AES-256-GCM under a key kept in a file only the user may read.
//
//   auto protection = tavro::platform::key_file_protection(folders.data / "protection.key");
//   auto sealed = protection->protect(credential);
//   auto back = protection->unprotect(*sealed);
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace tavro::platform {

class DataProtection {
 public:
  virtual ~DataProtection() = default;
  // protect: `plain` sealed. Fails with Io when the user's key cannot be read or made.
  [[nodiscard]] virtual Result<std::string> protect(std::string_view plain) = 0;
  // unprotect: the text `sealed` was made from. Fails with InvalidInput "the protected data does not open" when
  // it was sealed elsewhere or changed, with Io when the user's key cannot be read.
  [[nodiscard]] virtual Result<std::string> unprotect(std::string_view sealed) = 0;
};

}  // namespace tavro::platform
