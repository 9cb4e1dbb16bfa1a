// The cloud stream: one authorised websocket connection to a realtime service, over which the caller sends JSON
// texts and its own binary audio and reads JSON messages up to a deadline. Realtime recognition runs over one and
// replaces it before its token runs out.
//
//   auto stream = stream_connect(url, std::chrono::seconds(5), "Bearer " + token, grant.lifetime_seconds);
//   if (!stream) return reconnect_later(stream.error().message);   // every text begins "stream: "
//   TAVRO_TRY(stream_send_json(*stream, start_message));
//   TAVRO_TRY(stream_send_binary(*stream, float_to_pcm16(block)));
//   auto message = stream_read_until(*stream, clock.now() + std::chrono::milliseconds(1));
//   if (!message) ...;             // an error: the stream is not used again
//   else if (*message) handle(**message);
//   stream_close(*stream);
//
// Failure texts (Error::message, to be logged or shown unchanged; none holds the address, the token or a
// message):
//   "stream: " + the address reader's text            the address does not parse, or has no host
//   "stream: unusable token"                          the authorization holds a control byte other than the tab,
//                                                     or DEL
//   "stream: an authorization is sent only over wss"  a non-empty authorization with a "ws" address
//   "stream: the address's scheme is not ws or wss"
//   "stream: host not found"                          the resolver returned no address
//   "stream: " + the system's text                    the resolver failed; no address accepted TCP in time
//   "stream: the handshake was interrupted"           TLS or the upgrade did not finish within the time-out
//   "stream: HTTP {status}"                           the upgrade was answered with another status than 101
//   "stream: " + the library's text                   TLS refused the server, another handshake failure, a
//                                                     failed send or read (an end without a close message too)
//   "stream: the send did not finish in time"         the server took no bytes within the stream's time-out
//   "stream: the session closed {reason}"             a close message arrived (its reason cut to 120 characters)
//   "stream: the session closed"                      a call after the stream had ended or was closed
// No operation retries; after an error from a send or a read the stream is not used again.
//
// A stream belongs to one thread at a time and is moved between owners, never shared. Dropping it closes the
// TCP connection without a closing handshake. Nothing here owns a thread, a lock or a global.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/clock.h"
#include "base/error.h"
#include "cloud/trust_roots.h"
#include "cloud/websocket.h"

namespace tavro::cloud {

// CloudStream: one open connection.
struct CloudStream {
  WebSocket socket;
  // The instant stream_connect was called, advanced by the token's lifetime (SteadyTime::max() when that
  // cannot be represented). The caller opens a new stream before it; the stream itself does not act on it.
  base::SteadyTime expires_at{};
  // The connect time-out, which also bounds every send and the close.
  base::Duration timeout{};
};

// stream_connect: opens a stream to `url` (path and query included) with "authorization: {authorization}"
// (none when empty). In order: the address is read, the authorization's bytes are checked, then
// websocket_open runs with `timeout` as the connect and the handshake time-out and `roots` as the only trusted
// roots. `lifetime` is the token's lifetime in whole seconds, counted from `clock.now()` at the call.
[[nodiscard]] Result<CloudStream> stream_connect(std::string_view url, base::Duration timeout,
                                                 std::string_view authorization, std::uint64_t lifetime,
                                                 const TrustRoots& roots = TrustRoots::built_in(),
                                                 base::Clock& clock = base::system_clock());

// stream_send_json: sends `value` as compact JSON (keys in ascending byte order, no white space) in one text
// message, flushed at once.
[[nodiscard]] Result<void> stream_send_json(CloudStream& stream, const nlohmann::json& value);

// stream_send_text: sends `text` as one text message (the empty text too), flushed at once.
[[nodiscard]] Result<void> stream_send_text(CloudStream& stream, std::string_view text);

// stream_send_binary: sends `bytes` as one binary message, flushed at once.
[[nodiscard]] Result<void> stream_send_binary(CloudStream& stream, std::span<const std::uint8_t> bytes);

// stream_read_until: the next JSON message (text or binary, valid under json_text_parse) that arrives before
// `deadline` on `clock`; nullopt when the deadline passes first. At a deadline already passed it returns
// nullopt at once, without a read. Each read waits the time left rounded up to the next whole millisecond
// (stream_read_wait); messages that are not valid JSON are skipped; pings are answered, other control frames
// skipped.
[[nodiscard]] Result<std::optional<nlohmann::json>> stream_read_until(CloudStream& stream, base::SteadyTime deadline,
                                                                      base::Clock& clock = base::system_clock());

// stream_close: sends a close message without code or reason and flushes it (within the stream's time-out,
// without waiting for the reply), ignoring every error, and drops the connection.
void stream_close(CloudStream& stream);

// stream_read_wait: how long one read waits when `left` remains before its deadline: `left` rounded up to
// whole milliseconds, at least 1 ms (a zero wait would mean waiting for ever).
std::chrono::milliseconds stream_read_wait(base::Duration left);

// stream_expiry: `start` advanced by `lifetime` seconds, or SteadyTime::max() when that cannot be represented.
base::SteadyTime stream_expiry(base::SteadyTime start, std::uint64_t lifetime);

// stream_close_reason: the first 120 characters (Unicode scalar values; a byte that is not UTF-8 counts as one)
// of a close reason.
std::string stream_close_reason(std::string_view reason);

}  // namespace tavro::cloud
