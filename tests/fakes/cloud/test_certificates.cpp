/*
 * Makes the test certificates by running the openssl program, and loads the test CA as trust
 * roots. The first call in a process either finds a finished set in the build folder or builds one
 * in a private folder and renames it into place; later calls get the same stored result. Each CA
 * has to exist before the leaves it signs.
 */
#include "fakes/cloud/test_certificates.h"

#include <unistd.h>

#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "base/child.h"
#include "base/random.h"
#include "test_paths.h"

namespace tavro::cloud::fakes {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kLocalNames = "subjectAltName=IP:127.0.0.1,DNS:localhost";
constexpr std::string_view kOtherNames = "subjectAltName=DNS:other.example";

// File names in `args` are relative to `folder`, the child's working folder. A failed start, a
// failed wait and an unsuccessful exit all end in the same error, and the program's own output is
// discarded.
[[nodiscard]] Result<void> openssl(const fs::path& folder, std::vector<std::string> args, std::string_view made) {
  base::ChildOptions options{.program = TAVRO_OPENSSL, .args = std::move(args), .working_folder = folder};
  options.stdout_mode = base::Stdio::Null;
  options.stderr_mode = base::Stdio::Null;
  auto child = base::start_child(options);
  if (child) {
    auto status = child->wait();
    if (status && status->success()) return {};
  }
  return fail(ErrorKind::Unavailable, "openssl could not make " + std::string(made));
}

[[nodiscard]] Result<void> write_text(const fs::path& file, std::string_view text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes the buffer, so a write that fails only then still shows in the stream state
  // checked next.
  out.close();
  if (!out) return fail(ErrorKind::Io, "the test certificates could not be stored");
  return {};
}

// -x509 makes the certificate self-signed, and -nodes leaves the key unencrypted so that openssl
// asks for no passphrase.
[[nodiscard]] Result<void> make_ca(const fs::path& folder, const std::string& name, const std::string& subject) {
  return openssl(folder,
                 {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                  name + ".key", "-out", name + ".pem", "-days", "3650", "-subj", subject, "-addext",
                  "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
                 name + ".pem");
}

// Works in three steps: the extension file, a new key with its signing request, then the
// certificate signed by `ca`. The host names go through the extension file because the request
// carries only the subject.
[[nodiscard]] Result<void> make_leaf(const fs::path& folder, const std::string& name, const std::string& ca,
                                     std::string_view names, const std::string& days, const std::string& serial) {
  TAVRO_TRY(write_text(folder / (name + ".ext"),
                       std::string(names) + "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"));
  TAVRO_TRY(openssl(folder,
                    {"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                     name + ".key", "-out", name + ".csr", "-subj", "/CN=" + name},
                    name + ".csr"));
  return openssl(folder,
                 {"x509", "-req", "-in", name + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key", "-set_serial",
                  serial, "-days", days, "-extfile", name + ".ext", "-out", name + ".pem"},
                 name + ".pem");
}

// Serial numbers differ because issuer and serial together identify a certificate.
[[nodiscard]] Result<void> make_all(const fs::path& folder) {
  TAVRO_TRY(make_ca(folder, "ca", "/CN=Tavro Test CA"));
  TAVRO_TRY(make_ca(folder, "other-ca", "/CN=Tavro Untrusted Test CA"));
  TAVRO_TRY(make_leaf(folder, "local", "ca", kLocalNames, "3650", "2"));
  TAVRO_TRY(make_leaf(folder, "other-name", "ca", kOtherNames, "3650", "3"));
  TAVRO_TRY(make_leaf(folder, "expired", "ca", kLocalNames, "-1", "4"));  // its end lies a day before its start
  return make_leaf(folder, "untrusted", "other-ca", kLocalNames, "3650", "5");
}

// Only builds paths; whether the files exist is for the caller to know.
TestCertificates paths_in(const fs::path& folder) {
  auto leaf = [&](const std::string& name) { return CertifiedKey{folder / (name + ".pem"), folder / (name + ".key")}; };
  return TestCertificates{.ca = folder / "ca.pem",
                          .ca_key = folder / "ca.key",
                          .other_ca = folder / "other-ca.pem",
                          .local = leaf("local"),
                          .other_name = leaf("other-name"),
                          .expired = leaf("expired"),
                          .untrusted = leaf("untrusted")};
}

[[nodiscard]] Result<TestCertificates> make_once() {
  const fs::path folder = TAVRO_CLOUD_CERTIFICATES;
  std::error_code error;
  // ca.pem stands for the whole set, since the folder appears under its final name only by the
  // rename below.
  if (fs::exists(folder / "ca.pem", error)) return paths_in(folder);
  // A private folder beside the final one, moved into place whole: a half-made set is never seen.
  const std::string suffix = base::random_hex(8).value_or(std::to_string(::getpid()));
  const fs::path work = folder.string() + ".making-" + suffix;
  fs::create_directories(work, error);
  if (error) return fail(ErrorKind::Io, "the test certificates could not be stored");
  auto made = make_all(work);
  // When another program has already put its set in place, this rename fails on the non-empty
  // folder. Its error is not examined: the check for ca.pem below decides, and the other set is
  // used.
  if (made) fs::rename(work, folder, error);
  // Clears a failed or losing set; after a successful rename nothing is left here to remove.
  fs::remove_all(work, error);
  if (!made) return std::unexpected(made.error());
  if (!fs::exists(folder / "ca.pem", error)) return fail(ErrorKind::Io, "the test certificates could not be stored");
  return paths_in(folder);
}

}  // namespace

Result<TestCertificates> test_certificates() {
  static std::once_flag once;
  static std::optional<Result<TestCertificates>> made;
  // A failure is stored as well, so later calls in this process return the same error without
  // running openssl again.
  std::call_once(once, [] { made = make_once(); });
  return *made;
}

Result<TrustRoots> test_roots() {
  const TestCertificates certificates = TAVRO_TRY(test_certificates());
  std::ifstream in(certificates.ca, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return TrustRoots::from_pem(text.str());
}

}  // namespace tavro::cloud::fakes
