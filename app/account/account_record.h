// AccountRecord: the persisted part of the account state, kept in the account file ("account.json"): the
// device identifier the service knows this installation by, and the signed-in session (its credential, held by
// the credential vault, and the e-mail address). A session exists while the credential is present.
//
// The file is one JSON object, written pretty with two spaces and no final line break, mode 0600:
//   {
//     "credential": null,
//     "vaulted": true,
//     "device_id": "0123456789abcdef0123456789abcdef",
//     "account": "someone@example.com"
//   }
// "credential" is null whenever the vault holds it (a file of an earlier version may hold it in clear: it is
// moved into the vault when the record is opened). The record is changed only under the account's session lock.
//
//   AccountRecord record = account_record_open(folder / "account.json", vault);
//   if (auto signed_in = account_record_sign_in(record, credential, email); !signed_in) ...
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "account/account_client.h"
#include "account/credential_vault.h"
#include "base/error.h"

namespace tavro::app::account {

// kMaxAccountFile: the largest account file read; a larger one counts as unreadable.
inline constexpr std::size_t kMaxAccountFile = 64 * 1024;

struct AccountRecord {
  std::filesystem::path file;
  std::string device_id;  // 32 lower-case hexadecimal characters, kept across sign-outs
  std::optional<std::string> credential;
  std::optional<std::string> email;
  bool vaulted = false;  // the credential is in the vault, not in the file
  std::shared_ptr<CredentialVault> vault;

  bool signed_in() const { return credential.has_value(); }
  // keys: what a signed-in call sends of the record (views into it).
  tavro::account::SessionKeys keys() const {
    return {.credential = credential ? std::optional<std::string_view>(*credential) : std::nullopt,
            .device = device_id};
  }
};

// account_record_open: the record of `file` with `vault`. A file that is missing, unreadable, larger than
// kMaxAccountFile, not UTF-8 or not the object above (byte-order marks before it are skipped; a member given
// twice or of another type makes it not the object) gives an empty record. A clear "credential" goes into the
// vault, and the file is saved at once without it; when the vault refuses, the credential stays in memory and
// the file is left as it is but made 0600. With "vaulted" and no clear credential, the vault's credential is the
// session. A record without a device identifier gets a new one, saved at once. Failed saves are ignored here.
// Never fails.
AccountRecord account_record_open(std::filesystem::path file, std::shared_ptr<CredentialVault> vault);

// account_record_text: the file's text for `record`.
std::string account_record_text(const AccountRecord& record);

// account_record_save: writes the file (write_atomically, mode 0600).
[[nodiscard]] Result<void> account_record_save(const AccountRecord& record);

// account_record_sign_in: stores `credential` in the vault (its failure is returned and nothing changes), then
// records the session and saves; a failed save is returned, the session in memory kept.
[[nodiscard]] Result<void> account_record_sign_in(AccountRecord& record, std::string credential, std::string email);

// account_record_clear: ends the session: asks the vault to remove the credential, then clears the credential,
// the e-mail and the vaulted mark (the device identifier stays) and saves; a failed save is returned. When the
// vault cannot remove the credential the session ends here all the same, with one "account: ..." line, so that
// a sign-out never leaves the device signed in on this side.
[[nodiscard]] Result<void> account_record_clear(AccountRecord& record);

// new_device_id: 16 random bytes as hexadecimal; without the random source, the process id (4 bytes), the
// time in 100-ns steps since 1970 (8 bytes, 0 before) and 4 zero bytes, each little-endian.
std::string new_device_id();

}  // namespace tavro::app::account
