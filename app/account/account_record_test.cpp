#include "account/account_record.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "account/testing/fake_vault.h"
#include "base/files.h"
#include "base/log.h"
#include "base/testing/temp_folder.h"
#include "platform/linux/key_file_protection.h"

namespace tavro::app::account {
namespace {

using testing::FakeVault;

constexpr std::string_view kDevice = "0123456789abcdef0123456789abcdef";

class AccountRecordTest : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return folder_.path() / "account.json"; }
  void write(std::string_view text) const { ASSERT_TRUE(base::write_file_atomic(file(), text)); }
  std::string read() const { return base::read_file(file(), 1 << 20).value_or("(none)"); }
  std::filesystem::perms mode() const {
    return std::filesystem::status(file()).permissions() & std::filesystem::perms::all;
  }
  AccountRecord open() { return account_record_open(file(), vault); }

  std::shared_ptr<FakeVault> vault = std::make_shared<FakeVault>();

 private:
  base::testing::TempFolder folder_{"tavro-account-record"};
};

std::string golden(std::string_view credential, bool vaulted, std::string_view device, std::string_view account) {
  return "{\n  \"credential\": " + std::string(credential) + ",\n  \"vaulted\": " + (vaulted ? "true" : "false") +
         ",\n  \"device_id\": \"" + std::string(device) + "\",\n  \"account\": " + std::string(account) + "\n}";
}

bool is_device_id(const std::string& id) {
  return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST_F(AccountRecordTest, FilesThatAreNoRecordGiveAFreshOne) {
  const std::string saved = golden("null", false, kDevice, "null");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"open brace", "{"},
      {"a list", "[]"},
      {"not UTF-8", "{\"device_id\":\"\xff\"}"},
      {"repeated member", R"({"device_id":"a","device_id":"b"})"},
      {"wrong type", R"({"device_id":7})"},
      {"vaulted not a boolean", R"({"device_id":"a","vaulted":"yes"})"},
      {"huge", std::string(kMaxAccountFile + 1, ' ') + saved},
      {"empty", ""},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    write(text);
    const AccountRecord record = open();
    EXPECT_TRUE(is_device_id(record.device_id)) << record.device_id;
    EXPECT_NE(record.device_id, kDevice);
    EXPECT_FALSE(record.signed_in());
    EXPECT_EQ(read(), golden("null", false, record.device_id, "null"));
    EXPECT_EQ(mode(), base::kPrivateFile);
  }
}

TEST_F(AccountRecordTest, ByteOrderMarksAndOtherMembersAreRead) {
  for (const std::string marks : {"", "\xEF\xBB\xBF", "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF"}) {
    write(marks + R"({"device_id":")" + std::string(kDevice) + R"(","later":{"x":1}})");
    const AccountRecord record = open();
    EXPECT_EQ(record.device_id, kDevice);
    EXPECT_FALSE(record.signed_in());
  }
  EXPECT_EQ(vault->stores + vault->loads, 0);
}

TEST_F(AccountRecordTest, OneDeviceIdAcrossOpens) {
  const AccountRecord first = open();
  ASSERT_TRUE(is_device_id(first.device_id));
  EXPECT_EQ(read(), golden("null", false, first.device_id, "null"));
  EXPECT_EQ(open().device_id, first.device_id);
  EXPECT_NE(new_device_id(), new_device_id());
}

TEST_F(AccountRecordTest, ALegacyCredentialMovesIntoTheVault) {
  write(R"({"credential":"plain-secret","device_id":")" + std::string(kDevice) + R"(","account":"a@b.c"})");
  const AccountRecord record = open();
  EXPECT_EQ(record.credential, "plain-secret");
  EXPECT_EQ(record.email, "a@b.c");
  EXPECT_TRUE(record.vaulted);
  EXPECT_EQ(vault->held, "plain-secret");
  EXPECT_EQ(read(), golden("null", true, kDevice, "\"a@b.c\""));
  EXPECT_EQ(mode(), base::kPrivateFile);
  // The next start reads it back from the vault.
  const AccountRecord again = open();
  EXPECT_EQ(again.credential, "plain-secret");
  EXPECT_EQ(again.email, "a@b.c");
}

TEST_F(AccountRecordTest, ALegacyCredentialTheVaultRefusesStaysButPrivate) {
  const std::string text = R"({"credential":"plain-secret","device_id":")" + std::string(kDevice) + R"("})";
  write(text);
  ASSERT_NE(mode(), base::kPrivateFile);
  vault->fail_store = true;
  const AccountRecord record = open();
  EXPECT_EQ(record.credential, "plain-secret");
  EXPECT_FALSE(record.vaulted);
  EXPECT_EQ(read(), text);
  EXPECT_EQ(mode(), base::kPrivateFile);
}

TEST_F(AccountRecordTest, AVaultedSessionComesFromTheVault) {
  write(golden("null", true, kDevice, "\"a@b.c\""));
  vault->held = "vaulted-secret";
  EXPECT_EQ(open().credential, "vaulted-secret");
  vault->held.reset();  // the vault lost it: no session
  const AccountRecord lost = open();
  EXPECT_FALSE(lost.signed_in());
  EXPECT_EQ(lost.email, std::nullopt);
}

TEST_F(AccountRecordTest, SignInAndClear) {
  AccountRecord record = open();
  vault->fail_store = true;
  EXPECT_FALSE(account_record_sign_in(record, "new-secret", "a@b.c"));
  EXPECT_FALSE(record.signed_in());
  vault->fail_store = false;
  ASSERT_TRUE(account_record_sign_in(record, "new-secret", "a@b.c"));
  EXPECT_EQ(read(), golden("null", true, record.device_id, "\"a@b.c\""));
  EXPECT_EQ(read().find("new-secret"), std::string::npos);

  const std::string device = record.device_id;
  ASSERT_TRUE(account_record_clear(record));
  EXPECT_EQ(vault->held, std::nullopt);
  EXPECT_FALSE(record.signed_in());
  EXPECT_EQ(record.device_id, device);
  EXPECT_EQ(read(), golden("null", false, device, "null"));
}

TEST_F(AccountRecordTest, ClearingEndsTheSessionWhenTheVaultCannotRemove) {
  AccountRecord record = open();
  ASSERT_TRUE(account_record_sign_in(record, "new-secret", "a@b.c"));
  vault->fail_remove = true;
  std::vector<std::string> lines;
  base::set_log_sink([&lines](std::string_view line) { lines.emplace_back(line); });
  const auto cleared = account_record_clear(record);
  base::set_log_sink(nullptr);
  EXPECT_TRUE(cleared);
  EXPECT_FALSE(record.signed_in());
  EXPECT_EQ(read(), golden("null", false, record.device_id, "null"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("account: ")) << lines[0];
  EXPECT_EQ(lines[0].find("new-secret"), std::string::npos);
  EXPECT_FALSE(open().signed_in());  // and the next start agrees
}

TEST(ProtectedFileVault, KeepsTheCredentialSealedBesideTheAccountFile) {
  base::testing::TempFolder folder{"tavro-account-vault"};
  const auto protection = std::shared_ptr<platform::DataProtection>(
      platform::key_file_protection(folder.path() / "data" / "protection.key"));
  const std::filesystem::path file = folder.path() / std::string(kCredentialFileName);
  auto vault = protected_file_vault(file, protection);
  EXPECT_EQ(vault->load(), std::nullopt);
  EXPECT_TRUE(vault->remove());  // none held
  ASSERT_TRUE(vault->store("the-secret"));
  EXPECT_EQ(base::read_file(file, 1024)->find("the-secret"), std::string::npos);
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all, base::kPrivateFile);
  EXPECT_EQ(protected_file_vault(file, protection)->load(), "the-secret");
  ASSERT_TRUE(base::write_file_atomic(file, "changed"));
  EXPECT_EQ(vault->load(), std::nullopt);
  ASSERT_TRUE(vault->remove());
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace tavro::app::account
