// Owners of OpenSSL's objects and the text of its error queue, shared by the phones server's certificates,
// its trusted name's keys and its connections.
//
//   OwnedX509 certificate(d2i_X509(nullptr, &cursor, size));
//   if (!certificate) return fail(ErrorKind::Unavailable, openssl_error_text("the certificate"));
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace tavro::net {

// OpenSslFree: the deleter that hands an object back to `Free`, OpenSSL's own free function for its type.
template <auto Free>
struct OpenSslFree {
  template <class T>
  void operator()(T* owned) const {
    Free(owned);
  }
};

using OwnedX509 = std::unique_ptr<X509, OpenSslFree<X509_free>>;
using OwnedKey = std::unique_ptr<EVP_PKEY, OpenSslFree<EVP_PKEY_free>>;
using OwnedBio = std::unique_ptr<BIO, OpenSslFree<BIO_free>>;
using OwnedBignum = std::unique_ptr<BIGNUM, OpenSslFree<BN_free>>;
using OwnedExtension = std::unique_ptr<X509_EXTENSION, OpenSslFree<X509_EXTENSION_free>>;
using OwnedRequest = std::unique_ptr<X509_REQ, OpenSslFree<X509_REQ_free>>;
using OwnedKeyInfo = std::unique_ptr<PKCS8_PRIV_KEY_INFO, OpenSslFree<PKCS8_PRIV_KEY_INFO_free>>;
using OwnedNames = std::unique_ptr<GENERAL_NAMES, OpenSslFree<GENERAL_NAMES_free>>;

// openssl_error_text: `what`, then ": " and the oldest text in this thread's OpenSSL error queue when there is
// one; the queue is emptied, since a text left there would be blamed on the next call.
std::string openssl_error_text(std::string_view what);

}  // namespace tavro::net
