// The trusted name's test doubles: an account identity whose certificate answers follow a script, and whose
// "issued" answers carry a leaf the test CA (tests/fakes/cloud) signs for the request's key, for the asked
// name or another one, with chosen validity; and a resolver with fixed answers.
//
//   FakeLan lan(clock);
//   lan.script = {FakeLan::pending(1), FakeLan::issued()};
//   auto record = trusted_certificate(lan, path, {192, 168, 1, 20}, 180s, never, clock);
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "account/lan_identity.h"
#include "base/clock.h"
#include "fakes/cloud/test_certificates.h"

namespace tavro::app::sharing::testing {

constexpr std::int64_t kDaySeconds = 86'400;

// sign_request: the PEM of a leaf for the DER request `request`'s key, signed by the test CA, whose only
// DNS name is `name`, valid from `not_before` to `not_after` (Unix seconds), followed by the CA's own
// certificate; empty when anything fails.
inline std::string sign_request(const std::vector<std::uint8_t>& request, const std::string& name,
                                std::int64_t not_before, std::int64_t not_after) {
  auto certificates = cloud::fakes::test_certificates();
  if (!certificates) return {};
  auto read_file = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  const std::string ca_pem = read_file(certificates->ca);
  const std::string ca_key_pem = read_file(certificates->ca_key);
  BIO* ca_bio = BIO_new_mem_buf(ca_pem.data(), static_cast<int>(ca_pem.size()));
  X509* ca = PEM_read_bio_X509(ca_bio, nullptr, nullptr, nullptr);
  BIO_free(ca_bio);
  BIO* key_bio = BIO_new_mem_buf(ca_key_pem.data(), static_cast<int>(ca_key_pem.size()));
  EVP_PKEY* ca_key = PEM_read_bio_PrivateKey(key_bio, nullptr, nullptr, nullptr);
  BIO_free(key_bio);
  const unsigned char* cursor = request.data();
  X509_REQ* asked = d2i_X509_REQ(nullptr, &cursor, static_cast<long>(request.size()));
  std::string pem;
  X509* leaf = X509_new();
  if (ca != nullptr && ca_key != nullptr && asked != nullptr && leaf != nullptr) {
    static long serial = 100;
    X509_set_version(leaf, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(leaf), ++serial);
    X509_set_issuer_name(leaf, X509_get_subject_name(ca));
    X509_NAME* subject = X509_get_subject_name(leaf);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(name.c_str()), -1,
                               -1, 0);
    X509_set_pubkey(leaf, X509_REQ_get0_pubkey(asked));
    ASN1_TIME_set(X509_getm_notBefore(leaf), static_cast<time_t>(not_before));
    ASN1_TIME_set(X509_getm_notAfter(leaf), static_cast<time_t>(not_after));
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, ca, leaf, nullptr, nullptr, 0);
    const std::string value = "DNS:" + name;
    X509_EXTENSION* names = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, value.c_str());
    if (names != nullptr && X509_add_ext(leaf, names, -1) == 1 && X509_sign(leaf, ca_key, EVP_sha256()) > 0) {
      BIO* out = BIO_new(BIO_s_mem());
      PEM_write_bio_X509(out, leaf);
      char* data = nullptr;
      const long size = BIO_get_mem_data(out, &data);
      pem.assign(data, static_cast<std::size_t>(size));
      BIO_free(out);
      pem += ca_pem;
    }
    X509_EXTENSION_free(names);
  }
  X509_free(leaf);
  X509_REQ_free(asked);
  EVP_PKEY_free(ca_key);
  X509_free(ca);
  return pem;
}

// FakeLan: the account's LAN calls, answering from `script` in turn (its last step repeats).
class FakeLan final : public account::LanIdentity {
 public:
  struct Step {
    std::optional<tavro::account::AccountError> error;
    std::string status = "pending";
    std::optional<std::uint64_t> retry_after;
    bool certificate = false;    // "issued" with a leaf for the last request's key
    std::string leaf_name;       // empty: the name this fake gives
    std::int64_t from_day = -1;  // the leaf's validity in days from the fake's start
    std::int64_t to_day = 89;
  };
  static Step pending(std::optional<std::uint64_t> retry_after) { return {.retry_after = retry_after}; }
  static Step issued(std::int64_t from_day = -1, std::int64_t to_day = 89) {
    return {.status = "issued", .certificate = true, .from_day = from_day, .to_day = to_day};
  }

  // Call: what one lan_certificate call carried, and when (the clock's steady time).
  struct Call {
    std::optional<std::vector<std::uint8_t>> request;
    base::SteadyTime at;
  };

  explicit FakeLan(base::Clock& clock) : clock_(clock), start_(base::wall_seconds(clock)) {}

  tavro::account::AccountResult<std::string> lan_name(std::uint32_t address) override {
    std::lock_guard lock(mutex_);
    addresses.push_back(address);
    if (name_error) return std::unexpected(*name_error);
    return name;
  }

  tavro::account::AccountResult<tavro::account::LanCertificate> lan_certificate(
      std::optional<std::span<const std::uint8_t>> request) override {
    std::lock_guard lock(mutex_);
    if (on_call) on_call();
    Call call{.at = clock_.now()};
    if (request) {
      call.request.emplace(request->begin(), request->end());
      last_request_ = *call.request;
    }
    calls.push_back(std::move(call));
    const Step step = script.empty() ? Step{} : script[std::min(calls.size() - 1, script.size() - 1)];
    if (step.error) return std::unexpected(*step.error);
    tavro::account::LanCertificate answer{.status = step.status, .retry_after = step.retry_after};
    if (step.certificate) {
      const std::string leaf = step.leaf_name.empty() ? name : step.leaf_name;
      answer.certificate =
          sign_request(last_request_, leaf, static_cast<std::int64_t>(start_) + step.from_day * kDaySeconds,
                       static_cast<std::int64_t>(start_) + step.to_day * kDaySeconds);
    }
    return answer;
  }

  std::vector<Call> calls_copy() {
    std::lock_guard lock(mutex_);
    return calls;
  }

  std::string name = "pc1.lan.test";
  std::optional<tavro::account::AccountError> name_error;
  std::vector<Step> script;
  std::function<void()> on_call;  // run at each certificate call, before it answers
  std::vector<std::uint32_t> addresses;
  std::vector<Call> calls;

 private:
  std::mutex mutex_;
  base::Clock& clock_;
  std::uint64_t start_;
  std::vector<std::uint8_t> last_request_;
};

}  // namespace tavro::app::sharing::testing
