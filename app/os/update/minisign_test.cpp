#include "os/update/minisign.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/base64.h"
#include "base/testing/temp_folder.h"
#include "os/update/testing/minisign_kit.h"

namespace tavro::app::os {
namespace {

using base::testing::read_text;
using base::testing::TempFolder;
using testing::MinisignKit;

// signature_file_with: the decoded signature file with line `line` (0-based) replaced, encoded again.
std::string signature_file_with(const std::string& base64, std::size_t line, const std::string& text) {
  const std::string file = *base::base64_decode(base64);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at = file.find('\n'); at != std::string::npos; at = file.find('\n', start)) {
    lines.push_back(file.substr(start, at - start));
    start = at + 1;
  }
  lines.at(line) = text;
  std::string joined;
  for (const std::string& each : lines) joined += each + "\n";
  return base::base64_encode(joined);
}

class MinisignTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = MinisignKit::make(keys.path());
    ASSERT_TRUE(made) << made.error().message;
    kit = *made;
    auto other_made = MinisignKit::make(other_keys.path());
    ASSERT_TRUE(other_made) << other_made.error().message;
    other = *other_made;
    package = files.write("tavro_1.2.0_amd64.deb", "a package of some bytes\n");
  }

  TempFolder keys, other_keys, files;
  MinisignKit kit, other;
  std::filesystem::path package;
};

// Every way a signature can fail to hold the package, both of minisign's forms.
TEST_F(MinisignTest, OnlyTheKeysUnchangedSignatureOfTheUnchangedFileHolds) {
  const std::string content = read_text(package);
  const auto prehashed = kit.sign(package, "timestamp:1767000000 file:tavro_1.2.0_amd64.deb");
  const auto legacy = kit.sign(package, "legacy", /*legacy=*/true);
  const auto by_other = other.sign(package, "timestamp:1767000000 file:tavro_1.2.0_amd64.deb");
  ASSERT_TRUE(prehashed && legacy && by_other);
  const auto key = minisign_key_parse(kit.public_key);
  ASSERT_TRUE(key) << key.error().message;

  struct Case {
    std::string name;
    std::string signature;
    std::string content;
    std::optional<std::string> error;  // none: it holds
  };
  std::string changed = content;
  changed[3] ^= 1;
  const std::vector<Case> cases = {
      {"prehashed", *prehashed, content, std::nullopt},
      {"legacy", *legacy, content, std::nullopt},
      {"one byte changed", *prehashed, changed, "the update's signature does not match it"},
      {"one byte changed, legacy", *legacy, changed, "the update's signature does not match it"},
      {"one byte more", *prehashed, content + "x", "the update's signature does not match it"},
      {"another key", *by_other, content, "the update is signed with another key"},
      {"a changed trusted comment", signature_file_with(*prehashed, 2, "trusted comment: timestamp:1767000000 file:x"),
       content, "the update's trusted comment does not match its signature"},
  };
  for (const Case& c : cases) {
    const auto signature = minisign_signature_parse(c.signature);
    ASSERT_TRUE(signature) << c.name << ": " << signature.error().message;
    const auto file = files.write("checked.deb", c.content);
    const auto held = minisign_verify_file(*key, *signature, file);
    EXPECT_EQ(held ? std::nullopt : std::optional(held.error().message), c.error) << c.name;
  }
}

TEST_F(MinisignTest, SignaturesAndKeysThatAreNotMinisignsAreRefused) {
  const auto good = kit.sign(package, "comment");
  ASSERT_TRUE(good);
  const std::string file = *base::base64_decode(*good);
  const std::vector<std::pair<std::string, std::string>> signatures = {
      {"empty", ""},
      {"not Base64", "not base64 at all!"},
      {"Base64 with a line break", good->substr(0, 20) + "\n" + good->substr(20)},
      {"three lines", base::base64_encode(file.substr(0, file.rfind('\n', file.size() - 2) + 1))},
      {"the untrusted comment missing", signature_file_with(*good, 0, "a comment")},
      {"the trusted comment's word missing", signature_file_with(*good, 2, "timestamp:1")},
      {"a short signature", signature_file_with(*good, 1, "RUQV/5E+FbuGMfAGa9Io58bH")},
      {"another algorithm", signature_file_with(*good, 1, base::base64_encode(std::string(74, 'x')))},
      {"the public key as a signature", kit.public_key},
  };
  for (const auto& [name, signature] : signatures) {
    const auto parsed = minisign_signature_parse(signature);
    ASSERT_FALSE(parsed) << name;
    EXPECT_EQ(parsed.error().message, "the update's signature is not a minisign signature") << name;
  }
  const std::string key_file = read_text(keys.path() / "key.pub");
  const std::vector<std::pair<std::string, std::string>> bad_keys = {
      {"empty", ""},
      {"the key line alone", base::base64_encode(key_file.substr(key_file.find('\n') + 1))},
      {"the secret key", MinisignKit::encoded(keys.path() / "key.sec")},
      {"a signature", *good},
      {"blank", "   "},
  };
  for (const auto& [name, key] : bad_keys) {
    const auto parsed = minisign_key_parse(key);
    ASSERT_FALSE(parsed) << name;
    EXPECT_EQ(parsed.error().message, "the update key is not a minisign public key") << name;
  }
}

}  // namespace
}  // namespace tavro::app::os
