#include "platform/linux/key_file_protection.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/testing/temp_folder.h"

namespace tavro::platform {
namespace {

TEST(KeyFileProtection, SealsForThisKeyOnly) {
  base::testing::TempFolder folder{"tavro-protection"};
  const std::filesystem::path key = folder.path() / "keys" / "protection.key";
  auto protection = key_file_protection(key);
  EXPECT_EQ(protection->unprotect(std::string(40, 'x')).error().kind, ErrorKind::Io);  // no key yet
  auto sealed = protection->protect("the credential");
  ASSERT_TRUE(sealed) << sealed.error().message;
  EXPECT_EQ(sealed->find("the credential"), std::string::npos);
  EXPECT_EQ(std::filesystem::status(key).permissions() & std::filesystem::perms::all, base::kPrivateFile);
  EXPECT_EQ(key_file_protection(key)->unprotect(*sealed), "the credential");  // the same key, read again
  EXPECT_EQ(protection->unprotect("").error().kind, ErrorKind::InvalidInput);

  std::string changed = *sealed;
  changed[14] ^= 1;
  EXPECT_EQ(protection->unprotect(changed).error().kind, ErrorKind::InvalidInput);
  EXPECT_EQ(protection->unprotect("short").error().kind, ErrorKind::InvalidInput);
  auto elsewhere = key_file_protection(folder.path() / "other.key");
  ASSERT_TRUE(elsewhere->protect("x"));
  EXPECT_EQ(elsewhere->unprotect(*sealed).error().kind, ErrorKind::InvalidInput);
  EXPECT_EQ(protection->unprotect(*protection->protect("")), "");
}

}  // namespace
}  // namespace tavro::platform
