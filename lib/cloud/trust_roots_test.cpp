/*
 * Checks which PEM texts make a set of roots, how sets are combined, and how the file named by
 * SSL_CERT_FILE joins them. The tests use generated test certificates and the built-in list, and
 * compare sets by certificate count and by their re-encoded PEM text, which also shows the order.
 * The environment is passed in as a lookup function, so the variables of the machine running the
 * tests play no part.
 */
#include "cloud/trust_roots.h"

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "cloud/testing/certificate_count.h"
#include "fakes/cloud/test_certificates.h"

namespace tavro::cloud {
namespace {

// Reads in binary mode so that line breaks stay as they are. A file that cannot be opened gives an
// empty text, which from_pem then refuses.
std::string read_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A lookup that owns its values. It keeps a missing name (nullopt) apart from a name with an empty
// value, as the tests need both.
base::EnvLookup env_of(std::map<std::string, std::string> values) {
  return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
    const auto it = values.find(std::string(name));
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

TEST(TrustRoots, TheBuiltInListHoldsThePublicWebRoots) {
  const TrustRoots& roots = TrustRoots::built_in();
  // A loose lower bound, so that the embedded list can gain or lose some roots without breaking
  // the test.
  EXPECT_GT(testing::certificate_count(roots), 100u);
  EXPECT_NE(roots.store(), nullptr);
  EXPECT_EQ(&TrustRoots::built_in(), &roots);  // read once
  EXPECT_TRUE(roots.pem().starts_with("-----BEGIN CERTIFICATE-----\n"));
}

TEST(TrustRoots, FromPemReadsCertificatesOnly) {
  auto certificates = fakes::test_certificates();
  ASSERT_TRUE(certificates) << certificates.error().message;
  const std::string ca = read_text(certificates->ca);
  const std::string other = read_text(certificates->other_ca);

  auto one = TrustRoots::from_pem(ca);
  ASSERT_TRUE(one) << one.error().message;
  EXPECT_EQ(testing::certificate_count(*one), 1u);
  // Words before the first block are skipped, and the two blocks that follow both count.
  auto two = TrustRoots::from_pem("some words before\n" + ca + other);
  ASSERT_TRUE(two) << two.error().message;
  EXPECT_EQ(testing::certificate_count(*two), 2u);
  // Reading a set's own text back must give the same text, which with_pem relies on when it joins
  // stored texts.
  auto again = TrustRoots::from_pem(two->pem());  // re-encoded, certificates only
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(again->pem(), two->pem());
}

TEST(TrustRoots, FromPemRefusesWhatHoldsNoCertificate) {
  auto certificates = fakes::test_certificates();
  ASSERT_TRUE(certificates) << certificates.error().message;
  struct Case {
    std::string pem, error;
  };
  // Two different failures: text without any certificate block simply ends with nothing found, and
  // so does a private key, whose block is passed over. The third case has proper begin and end
  // lines around contents that are no certificate, so it counts as broken.
  const std::vector<Case> cases = {
      {"", "the trust roots hold no certificate"},
      {"not a certificate", "the trust roots hold no certificate"},
      {"-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n", "the trust roots are not valid PEM"},
      {read_text(certificates->local.key), "the trust roots hold no certificate"},
  };
  for (const Case& c : cases) {
    auto roots = TrustRoots::from_pem(c.pem);
    ASSERT_FALSE(roots) << c.pem.substr(0, 20);
    EXPECT_EQ(roots.error().message, c.error) << c.pem.substr(0, 20);
    EXPECT_EQ(roots.error().kind, ErrorKind::InvalidInput);
  }
}

TEST(TrustRoots, WithPemAddsCertificatesAfterTheOnesItHas) {
  auto certificates = fakes::test_certificates();
  ASSERT_TRUE(certificates) << certificates.error().message;
  std::string ca = read_text(certificates->ca);
  ca.pop_back();  // a text without its last line break still ends its block
  const TrustRoots& built_in = TrustRoots::built_in();
  auto roots = built_in.with_pem(ca);
  ASSERT_TRUE(roots) << roots.error().message;
  // The built-in list plus the one test CA.
  EXPECT_EQ(testing::certificate_count(*roots), testing::certificate_count(built_in) + 1);
  EXPECT_TRUE(roots->pem().starts_with(built_in.pem()));
  // What follows the built-in text must be exactly the added certificate in its re-encoded form,
  // so nothing is reordered or lost.
  EXPECT_EQ(roots->pem().substr(built_in.pem().size()), TrustRoots::from_pem(ca)->pem());
  EXPECT_EQ(testing::certificate_count(built_in),
            testing::certificate_count(TrustRoots::built_in()));  // the set it came from is unchanged

  // The joined text would still hold the built-in certificates; this fails because the added text
  // is read on its own first.
  auto none = built_in.with_pem("");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), (Error{ErrorKind::InvalidInput, "the trust roots hold no certificate"}));
}

TEST(TrustRoots, TheCertFileIsAddedWhenTheVariableNamesOne) {
  auto certificates = fakes::test_certificates();
  ASSERT_TRUE(certificates) << certificates.error().message;
  auto test_ca = TrustRoots::from_pem(read_text(certificates->ca));
  ASSERT_TRUE(test_ca) << test_ca.error().message;
  // Starts from a set of one certificate and names a file with one more, so the expected count is
  // 2.
  auto roots = trust_roots_with_cert_file(*test_ca, env_of({{"SSL_CERT_FILE", certificates->other_ca.string()}}));
  ASSERT_TRUE(roots) << roots.error().message;
  EXPECT_EQ(testing::certificate_count(*roots), 2u);
  // The file's certificate comes after those the set already had.
  EXPECT_EQ(roots->pem(), TrustRoots::from_pem(read_text(certificates->ca) + read_text(certificates->other_ca))->pem());
}

TEST(TrustRoots, AnUnsetOrEmptyCertFileVariableAddsNothing) {
  // Both the unset variable and the empty one must return the given roots rather than an error
  // about a file without a name.
  for (const auto& env : {env_of({}), env_of({{"SSL_CERT_FILE", ""}})}) {
    auto roots = trust_roots_with_cert_file(TrustRoots::built_in(), env);
    ASSERT_TRUE(roots) << roots.error().message;
    EXPECT_EQ(roots->pem(), TrustRoots::built_in().pem());
  }
}

TEST(TrustRoots, ACertFileThatCannotBeReadOrHoldsNoCertificateIsAnError) {
  base::testing::TempFolder folder;
  struct Case {
    std::filesystem::path file;
    Error error;
  };
  const Error unreadable{ErrorKind::Io, "could not read the certificates named by SSL_CERT_FILE"};
  const Error not_pem{ErrorKind::InvalidInput, "the certificates named by SSL_CERT_FILE are not valid PEM"};
  // A missing file and a folder cannot be read, which is an Io error. The other three are read,
  // but yield no usable certificate, and all share one InvalidInput message.
  const std::vector<Case> cases = {
      {folder / "missing.pem", unreadable},
      {folder.path(), unreadable},
      {folder.write("empty.pem", ""), not_pem},
      {folder.write("words.pem", "STORE CA"), not_pem},
      {folder.write("broken.pem", "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n"), not_pem},
  };
  for (const Case& c : cases) {
    auto roots = trust_roots_with_cert_file(TrustRoots::built_in(), env_of({{"SSL_CERT_FILE", c.file.string()}}));
    ASSERT_FALSE(roots) << c.file;
    // Compares the kind as well as the message.
    EXPECT_EQ(roots.error(), c.error) << c.file;
  }
}

}  // namespace
}  // namespace tavro::cloud
