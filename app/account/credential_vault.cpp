/*
 * Keeps one credential in a file that holds only its sealed form. Storing seals and then replaces
 * the file, and loading reads and unseals it again.
 */
#include "account/credential_vault.h"

#include <system_error>
#include <utility>

#include "account/account_files.h"
#include "base/files.h"

namespace tavro::app::account {
namespace {

class ProtectedFileVault final : public CredentialVault {
 public:
  ProtectedFileVault(std::filesystem::path file, std::shared_ptr<platform::DataProtection> protection)
      : file_(std::move(file)), protection_(std::move(protection)) {}

  Result<void> store(std::string_view credential) override {
    // Sealing comes first and returns early on failure, so a credential that cannot be sealed
    // leaves the earlier file as it was.
    const std::string sealed = TAVRO_TRY(protection_->protect(credential, ""));
    return tavro::account::write_atomically(file_, sealed, base::kPrivateFile);
  }

  std::optional<std::string> load() override {
    auto sealed = base::read_file(file_, kMaxCredentialFile);
    if (!sealed) return std::nullopt;
    // A file that exists but cannot be unsealed looks to the caller just like a missing one: there
    // is no credential.
    auto credential = protection_->unprotect(*sealed, "");
    if (!credential) return std::nullopt;
    return std::move(*credential);
  }

  Result<void> remove() override {
    std::error_code error;
    // A missing file sets no error code, so removing twice succeeds both times.
    std::filesystem::remove(file_, error);
    if (error) return fail(ErrorKind::Io, "the stored credential could not be removed: " + error.message());
    return {};
  }

 private:
  std::filesystem::path file_;
  std::shared_ptr<platform::DataProtection> protection_;
};

}  // namespace

std::unique_ptr<CredentialVault> protected_file_vault(std::filesystem::path file,
                                                      std::shared_ptr<platform::DataProtection> protection) {
  return std::make_unique<ProtectedFileVault>(std::move(file), std::move(protection));
}

}  // namespace tavro::app::account
