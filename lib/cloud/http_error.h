// The failures of a cloud request, by what the caller can do about them. The text is the HTTP client's own
// description or a fixed sentence; it never holds the address (tokens ride in some), a header or a body.
//
//   auto reply = request_read(request, kMaxReply);
//   if (!reply && reply.error().kind == HttpError::Kind::Status) retry_later(reply.error().status);
//   if (!reply) log_line("cloud", reply.error().display());   // e.g. "Operation timed out after 15000 ms ..."
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "base/error.h"

namespace tavro::cloud {

struct HttpError {
  enum class Kind : std::uint8_t {
    Request,   // the request cannot be made as it stands (its address, a header): nothing was sent
    Client,    // "the HTTP client could not start"
    Connect,   // no connection: the host was not found or refused, or TLS refused the server
    Timeout,   // the connect, the reply's head or the whole exchange took longer than the agent allows
    Transfer,  // the exchange broke off, or the reply is not valid HTTP
    Status,    // "HTTP {status}": an error status, from an agent that fails on error statuses
    TooLarge,  // the reply's body is larger than the reader allows
    Reader,    // "the reply's reader failed": the caller's reader threw
  };

  Kind kind = Kind::Transfer;
  std::string text;          // the description (Status: empty)
  std::uint16_t status = 0;  // Status: the reply's status

  // display: the text; for Status "HTTP " and the status.
  std::string display() const;

  friend bool operator==(const HttpError&, const HttpError&) = default;
};

template <class T>
using HttpResult = std::expected<T, HttpError>;

// to_error: `error` as a tavro::Error with its display text: Request and TooLarge are InvalidInput, Timeout
// is Timeout, Transfer is Io, Reader is Internal, the others Unavailable.
Error to_error(const HttpError& error);

}  // namespace tavro::cloud
