// The phones server's TLS over OpenSSL: the self-signed identity made at each start, the server context
// (TLS 1.2 and 1.3, no client certificates) whose server-name callback asks phones_cert_resolver which
// identity to show, and one server-side session over an accepted socket. This is the one file that calls
// OpenSSL's TLS functions; each failure comes back as Unavailable with OpenSSL's own text.
//
//   std::shared_ptr<const TlsIdentity> self = TAVRO_TRY(self_signed_identity({192, 168, 1, 20}));
//   auto choice = std::make_shared<CertificateChoice>(self);
//   std::shared_ptr<TlsContext> tls = TAVRO_TRY(tls_context_new(choice));
//   TlsSession session = TAVRO_TRY(tls_accept(*tls, socket, {.until = accepted + 10s, .each = 4s}));
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/child.h"
#include "base/error.h"
#include "platform/network.h"
#include "sharing/phones/tls/certificate_choice.h"

struct ssl_ctx_st;
struct ssl_st;

namespace tavro::app::sharing {

// The common name of every self-signed certificate.
inline constexpr std::string_view kSelfSignedName = "Tavro on this PC";

// self_signed_identity: a new ECDSA P-256 key and a certificate signed with it over SHA-256, whose only
// subject alternative name is `address`, common name kSelfSignedName, a random positive serial, valid from an
// hour ago for a year.
[[nodiscard]] Result<std::shared_ptr<const TlsIdentity>> self_signed_identity(const platform::Ipv4& address);

// TlsContext: one server context and the certificate choice its callback reads; shared by every connection
// of one server.
class TlsContext {
 public:
  TlsContext(ssl_ctx_st* context, std::shared_ptr<CertificateChoice> choice);
  ~TlsContext();
  TlsContext(const TlsContext&) = delete;
  TlsContext& operator=(const TlsContext&) = delete;

  ssl_ctx_st* get() const { return context_; }
  const CertificateChoice& choice() const { return *choice_; }

 private:
  ssl_ctx_st* context_;
  std::shared_ptr<CertificateChoice> choice_;
};

// tls_context_new: the context of a server whose certificates are `choice` (its self-signed identity must
// carry a certificate and key).
[[nodiscard]] Result<std::shared_ptr<TlsContext>> tls_context_new(std::shared_ptr<CertificateChoice> choice);

// ReadBound: how long a client may take to send: each read of the socket waits at most `each` and never past
// `until`, the end of the whole handshake and request (a real-time point: it waits for the network). A client
// that sends a byte now and then would otherwise keep a connection, and one of the server's few, for hours.
struct ReadBound {
  std::chrono::steady_clock::time_point until = std::chrono::steady_clock::time_point::max();
  std::chrono::steady_clock::duration each = std::chrono::seconds(4);
};

// TlsSession: one accepted connection's server side; the socket stays the caller's.
class TlsSession {
 public:
  explicit TlsSession(ssl_st* session) : session_(session) {}
  ~TlsSession();
  TlsSession(TlsSession&& other) noexcept : session_(other.session_), bound_(std::move(other.bound_)) {
    other.session_ = nullptr;
  }
  TlsSession& operator=(TlsSession&&) = delete;
  TlsSession(const TlsSession&) = delete;

  // read: up to `into.size()` bytes; 0 at the client's end of the stream (close notify or a bare close).
  // A time-out or any other failure is an error.
  [[nodiscard]] Result<std::size_t> read(std::span<char> into);
  // write: all of `bytes`.
  [[nodiscard]] Result<void> write(std::string_view bytes);
  // close_notify: tells the client that nothing more comes; failures are of no use to anyone and dropped.
  void close_notify();

 private:
  friend Result<TlsSession> tls_accept(const TlsContext&, const base::UniqueFd&, ReadBound);
  ssl_st* session_;
  std::unique_ptr<ReadBound> bound_;  // where the socket's read callback looks; its address outlives moves
};

// tls_accept: the handshake on the blocking `socket` with `context`, it and every later read of the session
// held to `bound`: a read past `bound.until` fails as a time-out does.
[[nodiscard]] Result<TlsSession> tls_accept(const TlsContext& context, const base::UniqueFd& socket,
                                            ReadBound bound = {});

}  // namespace tavro::app::sharing
