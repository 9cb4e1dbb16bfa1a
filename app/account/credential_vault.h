// CredentialVault: where the signed-in session's credential is kept, out of the account file. The program's
// vault is a file "account.credential" beside the account file (mode 0600) holding the credential sealed by the
// system's data protection (platform::DataProtection); tests use FakeVault ("account/testing/fake_vault.h").
//
//   auto vault = protected_file_vault(account_file.parent_path() / kCredentialFileName, protection);
//   if (auto stored = vault->store(credential); !stored) log_line("account", stored.error().message);
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/data_protection.h"

namespace tavro::app::account {

inline constexpr std::string_view kCredentialFileName = "account.credential";
// kMaxCredentialFile: the largest vault file read.
inline constexpr std::size_t kMaxCredentialFile = 64 * 1024;

// The vault holds at most one credential, for one account file. Its texts never hold the credential.
class CredentialVault {
 public:
  virtual ~CredentialVault() = default;
  [[nodiscard]] virtual Result<void> store(std::string_view credential) = 0;
  // load: the credential, or none when there is none or it cannot be read.
  virtual std::optional<std::string> load() = 0;
  // remove: the credential is gone; a vault that holds none succeeds.
  [[nodiscard]] virtual Result<void> remove() = 0;
};

// protected_file_vault: the vault in `file`, sealed by `protection` (which must not be null).
std::unique_ptr<CredentialVault> protected_file_vault(std::filesystem::path file,
                                                      std::shared_ptr<platform::DataProtection> protection);

}  // namespace tavro::app::account
