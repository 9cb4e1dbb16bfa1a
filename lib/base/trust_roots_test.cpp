#include "base/trust_roots.h"

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"

namespace tavro::base {
namespace {

std::size_t count_of(std::string_view text, std::string_view word) {
  std::size_t count = 0;
  for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) ++count;
  return count;
}

EnvLookup env_of(std::map<std::string, std::string> values) {
  return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
    const auto it = values.find(std::string(name));
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

TEST(TrustRootsTest, TheBuiltInListIsAWholeBundleOfCertificates) {
  const std::string_view built_in = built_in_trust_roots();
  EXPECT_GT(count_of(built_in, "-----BEGIN CERTIFICATE-----"), 100u);
  EXPECT_EQ(count_of(built_in, "-----BEGIN CERTIFICATE-----"), count_of(built_in, "-----END CERTIFICATE-----"));
}

TEST(TrustRootsTest, AddedRootsFollowTheBuiltInOnesEachOnItsOwnLines) {
  const std::string pem = trust_roots_pem({.added = {"FIRST", "SECOND\n"}});
  ASSERT_TRUE(pem.starts_with(built_in_trust_roots()));
  EXPECT_TRUE(pem.ends_with("\nFIRST\nSECOND\n"));
}

TEST(TrustRootsTest, TheCertFileIsAddedWhenTheVariableNamesOne) {
  testing::TempFolder folder;
  const auto file = folder.write("store-ca.pem", "STORE CA");
  const auto roots = trust_roots_with_cert_file({.added = {"TEST CA"}}, env_of({{"SSL_CERT_FILE", file.string()}}));
  ASSERT_TRUE(roots.has_value()) << roots.error().message;
  EXPECT_EQ(roots->added, (std::vector<std::string>{"TEST CA", "STORE CA"}));
}

TEST(TrustRootsTest, AnUnsetOrEmptyVariableAddsNothing) {
  for (const auto& env : {env_of({}), env_of({{"SSL_CERT_FILE", ""}})}) {
    const auto roots = trust_roots_with_cert_file({}, env);
    ASSERT_TRUE(roots.has_value());
    EXPECT_TRUE(roots->added.empty());
  }
}

TEST(TrustRootsTest, ACertFileThatCannotBeReadIsAnError) {
  testing::TempFolder folder;
  for (const auto& path : {folder / "missing.pem", folder.path()}) {
    const auto roots = trust_roots_with_cert_file({}, env_of({{"SSL_CERT_FILE", path.string()}}));
    ASSERT_FALSE(roots.has_value()) << path;
    EXPECT_EQ(roots.error(), (Error{ErrorKind::Io, "could not read the certificates named by SSL_CERT_FILE"}));
  }
}

}  // namespace
}  // namespace tavro::base
