#include "net/tls/issued_keys.h"

#include <climits>
#include <ctime>

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "base/base64.h"
#include "net/tls/openssl_owned.h"

namespace tavro::net {
namespace {

struct ExtensionsFree {
  void operator()(STACK_OF(X509_EXTENSION) * s) const { sk_X509_EXTENSION_pop_free(s, X509_EXTENSION_free); }
};

using Key = OwnedKey;

// openssl_text: `what` with the oldest text of this thread's OpenSSL error queue (openssl_error_text).
std::unexpected<std::string> openssl_text(std::string_view what) { return std::unexpected(openssl_error_text(what)); }

// key_load: the key of the encoded PKCS #8 text `encoded`.
CertificateResult<Key> key_load(std::string_view encoded) {
  const Result<std::string> der = base::base64_decode(encoded);
  if (!der) return std::unexpected(der.error().message);
  if (der->size() > static_cast<std::size_t>(LONG_MAX)) return std::unexpected("the key is too long");
  const auto* cursor = reinterpret_cast<const unsigned char*>(der->data());
  OwnedKeyInfo info(d2i_PKCS8_PRIV_KEY_INFO(nullptr, &cursor, static_cast<long>(der->size())));
  if (!info) return openssl_text("the key");
  Key key(EVP_PKCS82PKEY(info.get()));
  if (!key) return openssl_text("the key");
  return key;
}

// chain_read: the certificates of the PEM text in order.
CertificateResult<std::vector<std::shared_ptr<X509>>> chain_read(std::string_view pem) {
  if (pem.size() > static_cast<std::size_t>(INT_MAX)) return std::unexpected("the chain: too long");
  OwnedBio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  if (!bio) return openssl_text("the chain");
  std::vector<std::shared_ptr<X509>> certificates;
  ERR_clear_error();
  for (;;) {
    X509* read = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr);
    if (read == nullptr) break;
    certificates.emplace_back(read, OpenSslFree<X509_free>{});
  }
  // The reader's end of the text is "no start line"; anything else is a damaged certificate.
  const unsigned long last = ERR_peek_last_error();
  if (last != 0 && !(ERR_GET_LIB(last) == ERR_LIB_PEM && ERR_GET_REASON(last) == PEM_R_NO_START_LINE)) {
    return openssl_text("the chain");
  }
  ERR_clear_error();
  if (certificates.empty()) return std::unexpected("no certificate in the chain");
  return certificates;
}

std::uint64_t unix_seconds(const ASN1_TIME* time) {
  std::tm parts{};
  if (time == nullptr || ASN1_TIME_to_tm(time, &parts) != 1) return 0;
  const std::time_t seconds = timegm(&parts);
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

}  // namespace

CertificateResult<std::string> tls_key_new() {
  Key key(EVP_EC_gen("P-256"));
  if (!key) return openssl_text("the key pair");
  OwnedKeyInfo info(EVP_PKEY2PKCS8(key.get()));
  if (!info) return openssl_text("the key pair");
  unsigned char* der = nullptr;
  const int size = i2d_PKCS8_PRIV_KEY_INFO(info.get(), &der);
  if (size <= 0) return openssl_text("the key pair");
  std::string bytes(reinterpret_cast<const char*>(der), static_cast<std::size_t>(size));
  OPENSSL_clear_free(der, static_cast<std::size_t>(size));
  std::string encoded = base::base64_encode(bytes);
  OPENSSL_cleanse(bytes.data(), bytes.size());
  return encoded;
}

CertificateResult<std::vector<std::uint8_t>> signing_request(std::string_view key, std::string_view name) {
  Key pair = TAVRO_TRY(key_load(key));
  OwnedRequest request(X509_REQ_new());
  if (!request || X509_REQ_set_version(request.get(), X509_REQ_VERSION_1) != 1) return openssl_text("the request");
  if (X509_REQ_set_pubkey(request.get(), pair.get()) != 1) return openssl_text("the request");
  const std::string value = "DNS:" + std::string(name);
  X509_EXTENSION* names = X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, value.c_str());
  if (names == nullptr) return openssl_text("the request's name");
  std::unique_ptr<STACK_OF(X509_EXTENSION), ExtensionsFree> extensions(sk_X509_EXTENSION_new_null());
  if (!extensions || sk_X509_EXTENSION_push(extensions.get(), names) <= 0) {
    X509_EXTENSION_free(names);
    return openssl_text("the request's name");
  }
  if (X509_REQ_add_extensions(request.get(), extensions.get()) != 1) return openssl_text("the request's name");
  if (X509_REQ_sign(request.get(), pair.get(), EVP_sha256()) <= 0) return openssl_text("the request's signature");
  const int size = i2d_X509_REQ(request.get(), nullptr);
  if (size <= 0) return openssl_text("the request");
  std::vector<std::uint8_t> der(static_cast<std::size_t>(size));
  unsigned char* out = der.data();
  if (i2d_X509_REQ(request.get(), &out) != size) return openssl_text("the request");
  return der;
}

CertificateResult<std::shared_ptr<const TlsIdentity>> certified_key(std::string_view key, std::string_view chain) {
  std::vector<std::shared_ptr<X509>> certificates = TAVRO_TRY(chain_read(chain));
  Key pair = TAVRO_TRY(key_load(key));
  X509* leaf = certificates.front().get();
  if (X509_check_private_key(leaf, pair.get()) != 1) {
    ERR_clear_error();
    return std::unexpected("the certificate is not for this key");
  }
  auto identity = std::make_shared<TlsIdentity>();
  const int size = i2d_X509(leaf, nullptr);
  if (size <= 0) return openssl_text("the chain");
  identity->der.resize(static_cast<std::size_t>(size));
  unsigned char* out = identity->der.data();
  if (i2d_X509(leaf, &out) != size) return openssl_text("the chain");
  identity->certificate = certificates.front();
  identity->key = std::shared_ptr<EVP_PKEY>(pair.release(), OpenSslFree<EVP_PKEY_free>{});
  identity->chain.assign(certificates.begin() + 1, certificates.end());
  return identity;
}

CertificateValidity certificate_validity(const TlsIdentity& identity) {
  const X509* leaf = identity.certificate.get();
  if (leaf == nullptr) return {};
  return {.not_before = unix_seconds(X509_get0_notBefore(leaf)), .not_after = unix_seconds(X509_get0_notAfter(leaf))};
}

}  // namespace tavro::net
