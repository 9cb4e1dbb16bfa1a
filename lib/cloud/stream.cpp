/*
 * Opens an authorised websocket connection and carries JSON, text and binary messages over it.
 * Connecting checks the address and then the token's bytes before any socket is opened. The three
 * send functions meet in one helper that applies the stream's time-out, and websocket errors
 * handed to the caller go through one converter that adds the prefix. Expiry and read deadlines
 * follow the caller's clock, while the socket's own waits run on the real steady clock.
 */
#include "cloud/stream.h"

#include <limits>

#include "base/text.h"
#include "cloud/cloud_url.h"
#include "cloud/header_bytes.h"
#include "cloud/json_text.h"

namespace tavro::cloud {
namespace {

constexpr std::size_t kCloseReasonCharacters = 120;

std::unexpected<Error> stream_error(const WebSocketError& error) {
  Error converted = to_error(error);
  // A close gets its text before the prefix is added: the reason "bad token" becomes "stream: the
  // session closed bad token".
  if (error.kind == WebSocketError::Kind::Closed) {
    converted.message = "the session closed " + stream_close_reason(error.text);
  }
  converted.message = "stream: " + converted.message;
  return std::unexpected(std::move(converted));
}

[[nodiscard]] Result<void> send(CloudStream& stream, WebSocketData type, std::string_view data) {
  const auto deadline = base::deadline_after(std::chrono::steady_clock::now(), stream.timeout);
  if (auto sent = websocket_send(stream.socket, type, data, deadline); !sent) return stream_error(sent.error());
  return {};
}

}  // namespace

std::chrono::milliseconds stream_read_wait(base::Duration left) {
  // 1.2 ms becomes 2 ms and 0.3 ms becomes 1 ms.
  return std::max(std::chrono::ceil<std::chrono::milliseconds>(left), std::chrono::milliseconds(1));
}

base::SteadyTime stream_expiry(base::SteadyTime start, std::uint64_t lifetime) {
  using Seconds = std::chrono::duration<std::uint64_t>;
  const auto room = std::chrono::floor<std::chrono::seconds>(base::SteadyTime::max() - start).count();
  // The negative case is tested first, because the cast would turn it into a huge number.
  // Comparing in whole seconds comes before the conversion below, which could overflow for a large
  // lifetime.
  if (room < 0 || lifetime > static_cast<std::uint64_t>(room)) return base::SteadyTime::max();
  return start + std::chrono::duration_cast<base::Duration>(Seconds(lifetime));
}

std::string stream_close_reason(std::string_view reason) {
  return std::string(base::utf8_prefix(reason, kCloseReasonCharacters));
}

Result<CloudStream> stream_connect(std::string_view url, base::Duration timeout, std::string_view authorization,
                                   std::uint64_t lifetime, const TrustRoots& roots, base::Clock& clock) {
  // Taken before the handshake, so connecting uses up the lifetime: after a 2 s handshake, a 60 s
  // token has 58 s left.
  const base::SteadyTime start = clock.now();
  auto address = cloud_url_parse(url);
  if (!address) return fail(address.error().kind, "stream: " + address.error().message);
  if (!header_value_usable(authorization)) return fail(ErrorKind::InvalidInput, "stream: unusable token");
  auto socket =
      websocket_open(*address, {.timeout = timeout, .authorization = std::string(authorization), .roots = roots});
  if (!socket) return stream_error(socket.error());
  return CloudStream{std::move(*socket), stream_expiry(start, lifetime), timeout};
}

Result<void> stream_send_json(CloudStream& stream, const nlohmann::json& value) {
  return send(stream, WebSocketData::Text, json_text_compact(value));
}

Result<void> stream_send_text(CloudStream& stream, std::string_view text) {
  return send(stream, WebSocketData::Text, text);
}

Result<void> stream_send_binary(CloudStream& stream, std::span<const std::uint8_t> bytes) {
  return send(stream, WebSocketData::Binary,
              std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Result<std::optional<nlohmann::json>> stream_read_until(CloudStream& stream, base::SteadyTime deadline,
                                                        base::Clock& clock) {
  for (;;) {
    // Read anew on each pass, so skipped messages do not extend the deadline.
    const base::SteadyTime now = clock.now();
    if (now >= deadline) return std::optional<nlohmann::json>();
    const auto wait = stream_read_wait(deadline - now);
    auto message = websocket_read(stream.socket, std::chrono::steady_clock::now() + wait);
    if (!message) return stream_error(message.error());
    // Returns without asking `clock` again, so a manual clock that stands still cannot keep the
    // loop going.
    if (!*message) return std::optional<nlohmann::json>();
    if (auto value = json_text_parse((*message)->data)) return std::optional<nlohmann::json>(std::move(*value));
  }
}

void stream_close(CloudStream& stream) {
  websocket_close(stream.socket, base::deadline_after(std::chrono::steady_clock::now(), stream.timeout));
}

}  // namespace tavro::cloud
