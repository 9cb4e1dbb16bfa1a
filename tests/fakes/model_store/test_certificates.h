// Certificates for tests of TLS clients, made by the openssl program at test time: a test CA with a server
// certificate for 127.0.0.1 and localhost, and a second CA, which no client trusts, with a certificate for
// the same names.
//
//   auto certificates = tavro::fakes::make_test_certificates(folder.path());
//   auto store = tavro::fakes::ModelStore::start(certificates->server);       // trusted through ca_pem
//   auto other = tavro::fakes::ModelStore::start(certificates->other_server); // an unknown CA's certificate
#pragma once

#include <filesystem>
#include <string>

#include "base/error.h"

namespace tavro::fakes {

// ServerCertificate: a certificate chain and its private key, both PEM files.
struct ServerCertificate {
  std::filesystem::path certificate;
  std::filesystem::path key;
};

struct TestCertificates {
  std::string ca_pem;              // the test CA's certificate, to add to a client's roots
  ServerCertificate server;        // signed by the test CA
  ServerCertificate other_server;  // signed by another CA
};

// make_test_certificates: makes them in `folder` (which must exist), valid for three days. Fails with the
// openssl program's failure (Unavailable when it is not installed).
[[nodiscard]] Result<TestCertificates> make_test_certificates(const std::filesystem::path& folder);

}  // namespace tavro::fakes
