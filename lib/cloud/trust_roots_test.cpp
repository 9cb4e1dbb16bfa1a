#include "cloud/trust_roots.h"

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "fakes/cloud/test_certificates.h"

namespace tavro::cloud {
namespace {

std::string read_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(TrustRoots, TheBuiltInListHoldsThePublicWebRoots) {
  const TrustRoots& roots = TrustRoots::built_in();
  EXPECT_GT(roots.size(), 100u);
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
  EXPECT_EQ(one->size(), 1u);
  auto two = TrustRoots::from_pem("some words before\n" + ca + other);
  ASSERT_TRUE(two) << two.error().message;
  EXPECT_EQ(two->size(), 2u);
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

}  // namespace
}  // namespace tavro::cloud
