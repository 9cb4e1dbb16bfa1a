// DataProtection: the system's per-user protection of small secrets (a credential, the own voice's data): what
// it seals only the same user on the same machine can open again, and a sealed text that was changed, or that
// is opened with other associated data, does not open. Linux has no such service of the session itself; its
// stand-in (linux/key_file_protection.h) seals with AES-256-GCM under a key kept in a file only the user may
// read; tests may use fake/fake_data_protection.h.
//
//   auto protection = tavro::platform::key_file_protection(folders.data / "protection.key");
//   auto sealed = protection->protect(credential, "");
//   auto back = protection->unprotect(*sealed, "");
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace tavro::platform {

// The texts of a failed seal and of a sealed text that does not open for this user.
inline constexpr std::string_view kNotEncrypted = "could not be encrypted";
inline constexpr std::string_view kNotDecrypted = "could not be decrypted for this user";

class DataProtection {
 public:
  virtual ~DataProtection() = default;
  // protect: `plain` sealed, bound to `associated` (not secret, not kept in the result, needed to open it).
  // Fails with Io kNotEncrypted when the user's key cannot be read or made.
  [[nodiscard]] virtual Result<std::string> protect(std::string_view plain, std::string_view associated) = 0;
  // unprotect: the text `sealed` was made from with the same `associated`. Fails with InvalidInput
  // kNotDecrypted when it was sealed elsewhere, under another key or other associated data, or changed, and
  // when the user has no key yet.
  [[nodiscard]] virtual Result<std::string> unprotect(std::string_view sealed, std::string_view associated) = 0;
};

}  // namespace tavro::platform
