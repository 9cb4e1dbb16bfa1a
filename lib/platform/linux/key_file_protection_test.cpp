/*
 * Checks the key file protection against real files in temporary folders, and the fake that other
 * tests can use in its place. The first test follows one sealed text from the making of the key
 * through reopening to tampering. The next two cover a damaged key file and two objects sharing a
 * path. The last holds the fake to the same refusals and messages.
 */
#include "platform/linux/key_file_protection.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "base/files.h"
#include "base/testing/temp_folder.h"
#include "platform/fake/fake_data_protection.h"

namespace tavro::platform {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBound = "the text the seal is bound to";

TEST(KeyFileProtection, SealsUnderAKeyMadeOnceAndOpensOnlyWithThatKeyAndTheSameAssociatedData) {
  base::testing::TempFolder folder{"tavro-protection"};
  const fs::path key = folder.path() / "keys" / "protection.key";
  auto protection = key_file_protection(key);
  // Forty bytes of 1 have the right version and exceed the 29-byte minimum, so the refusal comes
  // from the missing key and not from the format.
  const auto before = protection->unprotect(std::string(40, '\1'), kBound);  // no key yet: nothing opens
  ASSERT_FALSE(before);
  EXPECT_EQ(before.error().message, kNotDecrypted);
  // Opening must not make a key as a side effect.
  EXPECT_FALSE(fs::exists(key));

  auto sealed = protection->protect("the credential", kBound);
  ASSERT_TRUE(sealed) << sealed.error().message;
  // 14 bytes of text make 43 sealed ones.
  EXPECT_EQ(sealed->size(), 1 + 12 + std::string_view("the credential").size() + 16);
  EXPECT_EQ((*sealed)[0], 1);  // the version byte
  EXPECT_EQ(sealed->find("the credential"), std::string::npos);
  EXPECT_EQ(sealed->find(kBound), std::string::npos);
  EXPECT_EQ(fs::status(key).permissions() & fs::perms::all, base::kPrivateFile);
  EXPECT_EQ(fs::file_size(key), 32u);
  for (const auto& entry : fs::directory_iterator(key.parent_path())) EXPECT_EQ(entry.path(), key);  // no draft
  // A new object has no memory of the key, so this succeeds only if the file holds it.
  EXPECT_EQ(key_file_protection(key)->unprotect(*sealed, kBound), "the credential");  // the key, read again
  EXPECT_NE(*protection->protect("the credential", kBound), *sealed);                 // a fresh nonce each time
  // An empty secret is still sealed, as 29 bytes of version, nonce and tag.
  EXPECT_EQ(protection->unprotect(*protection->protect("", ""), ""), "");

  auto other = key_file_protection(folder.path() / "other.key");
  // Makes the other key now. Without it, the last check of this test would fail to open for want
  // of a key and not because the key is a different one.
  ASSERT_TRUE(other->protect("x", kBound));
  std::string version_two = *sealed;
  version_two[0] = 2;
  // The cut to 28 bytes is one short of the smallest sealed text.
  const std::string wrong_cases[] = {"", "short", sealed->substr(0, 28), version_two};
  for (const std::string& wrong : wrong_cases) {
    EXPECT_EQ(protection->unprotect(wrong, kBound).error().message, kNotDecrypted) << wrong.size();
  }
  // Flips one bit in each position in turn, so version, nonce, cipher text and tag are all shown
  // to matter. The version byte turns from 1 to 0.
  for (std::size_t at = 0; at < sealed->size(); ++at) {
    std::string changed = *sealed;
    changed[at] ^= 1;
    const auto opened = protection->unprotect(changed, kBound);
    ASSERT_FALSE(opened) << "byte " << at;
    EXPECT_EQ(opened.error().kind, ErrorKind::InvalidInput);
  }
  EXPECT_EQ(protection->unprotect(*sealed, "another text").error().message, kNotDecrypted);
  EXPECT_EQ(other->unprotect(*sealed, kBound).error().message, kNotDecrypted);
}

// The damaged file must be left as it is, as its 5 bytes at the end show. Opening reports Io here,
// unlike the missing key above, so a caller can tell a broken key from a bad text.
TEST(KeyFileProtection, AKeyFileOfAnotherSizeIsNeitherUsedNorReplaced) {
  base::testing::TempFolder folder{"tavro-protection"};
  const fs::path key = folder.path() / "protection.key";
  std::ofstream(key) << "short";
  auto protection = key_file_protection(key);
  const auto sealed = protection->protect("secret", "");
  ASSERT_FALSE(sealed);
  EXPECT_EQ(sealed.error().message, kNotEncrypted);
  EXPECT_EQ(protection->unprotect(std::string(40, '\1'), "").error().kind, ErrorKind::Io);
  EXPECT_EQ(fs::file_size(key), 5u);
}

// Both objects start without a key. The second must take up the one the first made, which is shown
// by each opening what the other sealed.
TEST(KeyFileProtection, TwoMakersOfTheKeyEndWithOneKey) {
  base::testing::TempFolder folder{"tavro-protection"};
  const fs::path key = folder.path() / "protection.key";
  auto first = key_file_protection(key);
  auto second = key_file_protection(key);
  auto a = first->protect("a", "");
  auto b = second->protect("b", "");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(second->unprotect(*a, ""), "a");
  EXPECT_EQ(first->unprotect(*b, ""), "b");
}

TEST(FakeDataProtection, OpensForItsOwnUserAndAssociatedDataOnly) {
  FakeDataProtection ann("ann");
  FakeDataProtection bob("bob");
  // The readable start of the text must not appear in the sealed form, so a test that looks for
  // leaked plain text works with the fake too.
  const auto sealed = ann.protect("TVVF plain", "bound");
  ASSERT_TRUE(sealed);
  EXPECT_EQ(sealed->find("TVVF"), std::string::npos);
  EXPECT_EQ(ann.unprotect(*sealed, "bound"), "TVVF plain");
  EXPECT_EQ(bob.unprotect(*sealed, "bound").error().message, kNotDecrypted);
  EXPECT_EQ(ann.unprotect(*sealed, "other").error().message, kNotDecrypted);
  std::string changed = *sealed;
  changed.back() ^= 1;
  EXPECT_EQ(ann.unprotect(changed, "bound").error().message, kNotDecrypted);
  // From here on sealing is made to fail, with the same message the real protection gives.
  ann.fail_protect(true);
  EXPECT_EQ(ann.protect("x", "").error().message, kNotEncrypted);
}

}  // namespace
}  // namespace tavro::platform
