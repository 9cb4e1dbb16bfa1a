/*
 * Turns PEM text into an OpenSSL certificate store together with a clean re-encoding of the same
 * certificates, and shares both behind an immutable handle. Every set read from text passes
 * through read_roots, which gives either a complete set or an error, never a part of one. Adding
 * roots joins the encoded texts and reads them again into a new state, so existing handles and the
 * store they share do not change.
 */
#include "cloud/trust_roots.h"

#include <climits>
#include <cstdlib>
#include <optional>
#include <string>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "embedded/public_roots.h"

namespace tavro::cloud {

namespace internal {

// One set in two forms, the text and the store, which read_roots fills together. It owns the
// store, so copying is deleted: two copies would free the same store twice.
struct RootsState {
  std::string pem;
  std::size_t count = 0;
  X509_STORE* store = nullptr;

  // Needed because declaring the deleted copy constructor removes the implicit default one, which
  // make_shared calls.
  RootsState() = default;
  RootsState(const RootsState&) = delete;
  RootsState& operator=(const RootsState&) = delete;
  ~RootsState() { X509_STORE_free(store); }
};

}  // namespace internal

namespace {

struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct X509Free {
  void operator()(X509* x) const { X509_free(x); }
};

[[nodiscard]] Result<std::shared_ptr<internal::RootsState>> read_roots(std::string_view pem) {
  // OpenSSL takes the length as an int, so a longer text must be refused before the cast below.
  if (pem.size() > static_cast<std::size_t>(INT_MAX))
    return fail(ErrorKind::InvalidInput, "the trust roots are not valid PEM");
  auto state = std::make_shared<internal::RootsState>();
  state->store = X509_STORE_new();
  // This BIO reads the caller's bytes in place, so `pem` must stay alive until the loop is done.
  std::unique_ptr<BIO, BioFree> in(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  std::unique_ptr<BIO, BioFree> out(BIO_new(BIO_s_mem()));
  if (state->store == nullptr || !in || !out) return fail(ErrorKind::Internal, "the trust roots could not be read");
  // The loop tells the end of input from a broken block by the thread's error queue, so errors
  // left by earlier calls are removed first.
  ERR_clear_error();
  for (;;) {
    // Text and blocks of other types before a certificate are passed over. A text with only a
    // private key therefore reaches the end with a count of 0.
    std::unique_ptr<X509, X509Free> certificate(PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr));
    if (!certificate) {
      const unsigned long error = ERR_peek_last_error();
      ERR_clear_error();
      // The reader ends at the input's end with "no start line"; anything else is a broken block.
      if (ERR_GET_LIB(error) == ERR_LIB_PEM && ERR_GET_REASON(error) == PEM_R_NO_START_LINE) break;
      return fail(ErrorKind::InvalidInput, "the trust roots are not valid PEM");
    }
    // The store takes its own reference, so the local one can be released after each round.
    if (X509_STORE_add_cert(state->store, certificate.get()) != 1 ||
        PEM_write_bio_X509(out.get(), certificate.get()) != 1) {
      ERR_clear_error();
      return fail(ErrorKind::InvalidInput, "the trust roots are not valid PEM");
    }
    ++state->count;
  }
  if (state->count == 0) return fail(ErrorKind::InvalidInput, "the trust roots hold no certificate");
  char* bytes = nullptr;
  const long size = BIO_get_mem_data(out.get(), &bytes);
  // Copies the bytes out, since they belong to `out` and go away with it.
  state->pem.assign(bytes, static_cast<std::size_t>(size));
  return state;
}

}  // namespace

TrustRoots::TrustRoots(std::shared_ptr<const internal::RootsState> state) : state_(std::move(state)) {}

const TrustRoots& TrustRoots::built_in() {
  static const TrustRoots roots = [] {
    const auto bytes = embedded::public_roots();
    auto state = read_roots(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (state) return TrustRoots(std::move(*state));
    // Even the empty set gets a store of its own, so that a chain is checked against no roots at
    // all.
    auto empty = std::make_shared<internal::RootsState>();
    empty->store = X509_STORE_new();
    return TrustRoots(std::move(empty));
  }();
  return roots;
}

Result<TrustRoots> TrustRoots::from_pem(std::string_view pem) {
  auto state = TAVRO_TRY(read_roots(pem));
  return TrustRoots(std::move(state));
}

Result<TrustRoots> TrustRoots::with_pem(std::string_view pem) const {
  const auto added = TAVRO_TRY(read_roots(pem));  // on its own, so that text holding no certificate fails
  // The stored text comes first and ends with a line break, so the first added block starts on its
  // own line.
  auto state = TAVRO_TRY(read_roots(state_->pem + added->pem));
  return TrustRoots(std::move(state));
}

std::string_view TrustRoots::pem() const { return state_->pem; }

x509_store_st* TrustRoots::store() const { return state_->store; }

Result<TrustRoots> trust_roots_with_cert_file(const TrustRoots& roots, const base::EnvLookup& env) {
  std::optional<std::string> file;
  // A lookup that was passed in replaces the process environment entirely, even when it finds
  // nothing.
  if (env) {
    file = env(kCertFileVariable);
  } else if (const char* value = std::getenv(std::string(kCertFileVariable).c_str()); value != nullptr) {
    file = value;
  }
  if (!file || file->empty()) return roots;
  auto text = base::read_file(*file, kMaxCertFileBytes);
  if (!text) return fail(ErrorKind::Io, "could not read the certificates named by SSL_CERT_FILE");
  auto added = roots.with_pem(*text);
  // Replaces the message of either with_pem failure, so an empty file and a broken one read the
  // same.
  if (!added) return fail(ErrorKind::InvalidInput, "the certificates named by SSL_CERT_FILE are not valid PEM");
  return added;
}

}  // namespace tavro::cloud
