// Certificates for the cloud tests, made by the openssl program on first use into the build folder and shared
// by every test program after it: a test CA with a leaf for 127.0.0.1 and localhost, one for another name, an
// expired one, and a leaf from a second CA that no test trusts.
//
//   auto certificates = tavro::cloud::fakes::test_certificates();
//   ASSERT_TRUE(certificates) << certificates.error().message;
//   auto server = FakeCloudServer::start({.certificate = certificates->local});
//   auto roots = tavro::cloud::fakes::test_roots();   // the test CA, for the agent and the stream
#pragma once

#include <filesystem>

#include "base/error.h"
#include "cloud/trust_roots.h"

namespace tavro::cloud::fakes {

// CertifiedKey: a certificate (PEM, the leaf first) and its private key (PEM).
struct CertifiedKey {
  std::filesystem::path certificate;
  std::filesystem::path key;
};

struct TestCertificates {
  std::filesystem::path ca;        // the test CA's certificate: what the tests trust
  std::filesystem::path ca_key;    // its private key (PEM), for tests that sign a leaf of their own
  std::filesystem::path other_ca;  // the CA that `untrusted` comes from
  CertifiedKey local;              // "127.0.0.1" and "localhost", from `ca`
  CertifiedKey other_name;         // "other.example" only, from `ca`
  CertifiedKey expired;            // "127.0.0.1" and "localhost", from `ca`, expired a day before it began
  CertifiedKey untrusted;          // "127.0.0.1" and "localhost", from `other_ca`
};

// test_certificates: the certificates, made once per build folder (several test programs may ask at once:
// the first to finish puts its set in place, the others use it). Fails with Unavailable "openssl could not
// make {file}" or Io "the test certificates could not be stored".
[[nodiscard]] Result<TestCertificates> test_certificates();

// test_roots: the test CA as trust roots. Fails as test_certificates does, or as TrustRoots::from_pem.
[[nodiscard]] Result<TrustRoots> test_roots();

}  // namespace tavro::cloud::fakes
