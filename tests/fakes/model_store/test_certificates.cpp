#include "test_certificates.h"

#include <chrono>
#include <vector>

#include "base/child.h"
#include "base/files.h"

namespace tavro::fakes {
namespace fs = std::filesystem;
namespace {

[[nodiscard]] Result<void> openssl(std::vector<std::string> args) {
  base::ChildOptions options;
  options.program = "openssl";
  options.args = std::move(args);
  options.stdout_mode = base::Stdio::Null;
  options.stderr_mode = base::Stdio::Null;
  auto child = base::start_child(options);
  if (!child) return std::unexpected(child.error());
  auto status = child->wait_for(std::chrono::seconds(60));
  if (!status) return std::unexpected(status.error());
  if (!status->has_value() || (*status)->code != 0)
    return fail(ErrorKind::Unavailable, "openssl could not make a certificate");
  return {};
}

std::vector<std::string> new_key(const fs::path& key) {
  return {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key.string(), "-days", "3"};
}

[[nodiscard]] Result<void> make_ca(const fs::path& folder, const std::string& name) {
  std::vector<std::string> args{"req", "-x509"};
  for (auto& arg : new_key(folder / (name + ".key"))) args.push_back(std::move(arg));
  for (std::string arg :
       {std::string("-out"), (folder / (name + ".pem")).string(), std::string("-subj"), "/CN=Tavro " + name}) {
    args.push_back(std::move(arg));
  }
  return openssl(std::move(args));
}

[[nodiscard]] Result<ServerCertificate> make_server(const fs::path& folder, const std::string& ca,
                                                    const std::string& name) {
  ServerCertificate server{folder / (name + ".pem"), folder / (name + ".key")};
  std::vector<std::string> args{
      "req", "-x509", "-CA", (folder / (ca + ".pem")).string(), "-CAkey", (folder / (ca + ".key")).string()};
  for (auto& arg : new_key(server.key)) args.push_back(std::move(arg));
  for (std::string arg :
       {std::string("-out"), server.certificate.string(), std::string("-subj"), std::string("/CN=127.0.0.1"),
        std::string("-addext"), std::string("subjectAltName=IP:127.0.0.1,DNS:localhost"), std::string("-addext"),
        std::string("basicConstraints=critical,CA:FALSE")}) {
    args.push_back(std::move(arg));
  }
  TAVRO_TRY(openssl(std::move(args)));
  return server;
}

}  // namespace

Result<TestCertificates> make_test_certificates(const fs::path& folder) {
  TAVRO_TRY(make_ca(folder, "test-ca"));
  TAVRO_TRY(make_ca(folder, "other-ca"));
  TestCertificates made;
  made.server = TAVRO_TRY(make_server(folder, "test-ca", "server"));
  made.other_server = TAVRO_TRY(make_server(folder, "other-ca", "other-server"));
  made.ca_pem = TAVRO_TRY(base::read_file(folder / "test-ca.pem", 1 << 20));
  return made;
}

}  // namespace tavro::fakes
