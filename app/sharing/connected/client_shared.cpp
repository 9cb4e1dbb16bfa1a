#include "sharing/connected/client_shared.h"

#include <netdb.h>

#include <cstring>

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace tavro::app::sharing {

namespace {

// The pin sits in the context's extra data, read by the check below for every handshake.
struct PinnedCheck {
  std::array<std::uint8_t, 32> pin{};
};

int pin_index() {
  static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

// Only the end-entity certificate's digest is judged: a phones server's certificate is self-signed for an
// address, so its name, dates and chain say nothing. The handshake's own signature is still checked by TLS,
// so a server must hold the key of the pinned certificate.
int pinned_check(X509_STORE_CTX* store, void* arg) {
  const auto* check = static_cast<const PinnedCheck*>(arg);
  X509* leaf = X509_STORE_CTX_get0_cert(store);
  unsigned char* der = nullptr;
  const int size = leaf == nullptr ? -1 : i2d_X509(leaf, &der);
  bool same = false;
  if (size > 0) {
    std::array<std::uint8_t, 32> digest{};
    unsigned int digest_size = 0;
    same = EVP_Digest(der, static_cast<std::size_t>(size), digest.data(), &digest_size, EVP_sha256(), nullptr) == 1 &&
           digest_size == digest.size() && digest == check->pin;
  }
  OPENSSL_free(der);
  if (!same) X509_STORE_CTX_set_error(store, X509_V_ERR_CERT_REJECTED);
  return same ? 1 : 0;
}

void context_free(SSL_CTX* context) {
  if (context == nullptr) return;
  delete static_cast<PinnedCheck*>(SSL_CTX_get_ex_data(context, pin_index()));
  SSL_CTX_free(context);
}

Result<std::shared_ptr<SSL_CTX>> tls_new(const ParsedLink& link, const std::optional<cloud::TrustRoots>& roots) {
  std::shared_ptr<SSL_CTX> context(SSL_CTX_new(TLS_client_method()), &context_free);
  if (!context || SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION) != 1) {
    return fail(ErrorKind::Internal, "the TLS configuration could not be made");
  }
  SSL_CTX_set_verify(context.get(), SSL_VERIFY_PEER, nullptr);
  if (link.pinned) {
    auto* check = new PinnedCheck{link.pin};
    SSL_CTX_set_ex_data(context.get(), pin_index(), check);
    SSL_CTX_set_cert_verify_callback(context.get(), &pinned_check, check);
  } else {
    const cloud::TrustRoots& trusted = roots ? *roots : cloud::TrustRoots::built_in();
    SSL_CTX_set1_cert_store(context.get(), trusted.store());
  }
  return context;
}

}  // namespace

Result<std::vector<ResolvedAddress>> system_resolve(std::string_view host, std::string_view port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string host_text(host);
  const std::string port_text(port);
  if (const int failed = getaddrinfo(host_text.c_str(), port_text.c_str(), &hints, &found); failed != 0) {
    return fail(ErrorKind::Unavailable, gai_strerror(failed));
  }
  std::vector<ResolvedAddress> addresses;
  for (const addrinfo* at = found; at != nullptr; at = at->ai_next) {
    if (at->ai_addrlen > sizeof(sockaddr_storage)) continue;
    ResolvedAddress address;
    std::memcpy(&address.address, at->ai_addr, at->ai_addrlen);
    address.size = at->ai_addrlen;
    addresses.push_back(address);
  }
  freeaddrinfo(found);
  return addresses;
}

std::uint64_t ClientShared::now_ms() const {
  const auto since = clock->now() - start;
  return since.count() < 0
             ? 0
             : static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

bool ClientShared::wait(base::Duration d) {
  std::unique_lock lock(wake_mutex);
  (void)clock->wait_for(lock, wake, d, [this] { return stop.load(); });
  return !stop.load();
}

bool ClientShared::stop_set() {
  bool set = false;
  {
    std::lock_guard lock(wake_mutex);
    set = !stop.exchange(true);
  }
  wake.notify_all();
  return set;
}

Result<std::shared_ptr<ClientShared>> client_shared_new(const ParsedLink& link, std::string join_body,
                                                        std::string language, LinkCallback callback,
                                                        ClientOptions options) {
  auto tls = TAVRO_TRY(tls_new(link, options.roots));
  auto shared = std::make_shared<ClientShared>();
  shared->address = link.address;
  shared->host = link.host;
  for (char c : link.room_key) shared->room_key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  // The server compares Host with its own "host:port": a port written "+51234" or "051234" must not differ.
  std::string_view port = std::string_view(link.address).substr(link.address.rfind(':') + 1);
  if (port.starts_with('+')) port.remove_prefix(1);
  while (port.size() > 1 && port.front() == '0') port.remove_prefix(1);
  shared->host_header = link.host + ":" + std::string(port);
  shared->tls = std::move(tls);
  shared->join_body = std::move(join_body);
  shared->language = std::move(language);
  shared->clock = options.clock;
  shared->start = options.clock->now();
  shared->callback = std::move(callback);
  shared->resolve = std::move(options.resolve);
  shared->times = options.times;
  return shared;
}

std::optional<std::string> link_token(ClientShared& shared) {
  std::lock_guard lock(shared.token_mutex);
  return shared.token;
}

}  // namespace tavro::app::sharing
