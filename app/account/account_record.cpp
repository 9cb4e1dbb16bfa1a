#include "account/account_record.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/account_files.h"
#include "base/files.h"
#include "base/log.h"
#include "base/random.h"
#include "base/strict_json.h"
#include "base/text.h"

namespace tavro::app::account {

using nlohmann::json;

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// What the file holds, when it is the account object.
struct FileRecord {
  std::optional<std::string> credential;
  bool vaulted = false;
  std::string device_id;
  std::optional<std::string> email;
};

// An optional text member: absent or null is none; another type or a repeated name is no record.
bool read_text(const json& object, std::string_view name, std::optional<std::string>& out) {
  if (base::given_twice(object, name)) return false;
  const auto found = object.find(name);
  if (found == object.end() || found->is_null()) return true;
  if (!found->is_string()) return false;
  out = found->get<std::string>();
  return true;
}

std::optional<FileRecord> read_record(std::string_view text) {
  while (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  auto parsed = base::parse_strict_json(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const json& object = *parsed;
  FileRecord record;
  std::optional<std::string> device;
  if (!read_text(object, "credential", record.credential) || !read_text(object, "account", record.email) ||
      !read_text(object, "device_id", device) || base::given_twice(object, "vaulted")) {
    return std::nullopt;
  }
  if (const auto vaulted = object.find("vaulted"); vaulted != object.end()) {
    if (!vaulted->is_boolean()) return std::nullopt;
    record.vaulted = vaulted->get<bool>();
  }
  record.device_id = device.value_or("");
  return record;
}

void append_le(std::vector<std::uint8_t>& bytes, std::uint64_t value, int count) {
  for (int at = 0; at < count; ++at) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * at)));
}

// Logs a failed save of the opening, which goes on with the record in memory.
void note_save(const Result<void>& saved) {
  if (!saved) base::log_line("account", "the account file could not be saved: " + saved.error().message);
}

}  // namespace

std::string new_device_id() {
  if (auto random = base::random_hex(16)) return std::move(*random);
  std::vector<std::uint8_t> bytes;
  append_le(bytes, static_cast<std::uint32_t>(::getpid()), 4);
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto steps = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(since);
  append_le(bytes, steps.count() < 0 ? 0 : static_cast<std::uint64_t>(steps.count()), 8);
  append_le(bytes, 0, 4);
  return base::hex_lower(bytes);
}

AccountRecord account_record_open(std::filesystem::path file, std::shared_ptr<CredentialVault> vault) {
  AccountRecord record{.file = std::move(file), .vault = std::move(vault)};
  std::optional<FileRecord> stored;
  if (auto text = base::read_file(record.file, kMaxAccountFile); text && base::is_valid_utf8(*text)) {
    stored = read_record(*text);
  }
  if (stored) {
    record.device_id = std::move(stored->device_id);
    record.email = std::move(stored->email);
    if (stored->credential) {
      // A credential in clear, from an earlier version: into the vault, out of the file.
      record.credential = std::move(stored->credential);
      if (record.vault->store(*record.credential)) {
        record.vaulted = true;
        note_save(account_record_save(record));
      } else {
        std::error_code ignored;
        std::filesystem::permissions(record.file, base::kPrivateFile, std::filesystem::perm_options::replace, ignored);
        base::log_line("account", "the stored credential could not be moved into the vault");
      }
    } else if (stored->vaulted) {
      record.credential = record.vault->load();
      record.vaulted = record.credential.has_value();
    }
    if (!record.credential) record.email.reset();
  }
  if (record.device_id.empty()) {
    record.device_id = new_device_id();
    note_save(account_record_save(record));
  }
  return record;
}

std::string account_record_text(const AccountRecord& record) {
  using ordered = nlohmann::ordered_json;
  const auto text_or_null = [](const std::optional<std::string>& value) { return value ? ordered(*value) : ordered(); };
  ordered object;
  object["credential"] = text_or_null(record.vaulted ? std::nullopt : record.credential);
  object["vaulted"] = record.vaulted;
  object["device_id"] = record.device_id;
  object["account"] = text_or_null(record.credential ? record.email : std::nullopt);
  return object.dump(2, ' ', false, ordered::error_handler_t::replace);
}

Result<void> account_record_save(const AccountRecord& record) {
  return tavro::account::write_atomically(record.file, account_record_text(record), base::kPrivateFile);
}

Result<void> account_record_sign_in(AccountRecord& record, std::string credential, std::string email) {
  TAVRO_TRY(record.vault->store(credential));
  record.credential = std::move(credential);
  record.email = std::move(email);
  record.vaulted = true;
  return account_record_save(record);
}

Result<void> account_record_clear(AccountRecord& record) {
  if (auto removed = record.vault->remove(); !removed) {
    // Signed out at the service already: ending the session only there would keep it here for good.
    base::log_line("account", "the session ends although the vault kept its credential: " + removed.error().message);
  }
  record.credential.reset();
  record.email.reset();
  record.vaulted = false;
  return account_record_save(record);
}

}  // namespace tavro::app::account
