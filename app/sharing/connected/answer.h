// Reading what another computer's phones server answered to one connected-mode request, and the errors a
// request ends in. The bytes are outside input: a head that is not HTTP/1.1, a body cut short or a read that
// failed all become one of the RequestError kinds, which say whether the link retries, joins again or ends.
//
//   std::expected<PeerAnswer, RequestError> reply = answer_parse(bytes, read_error);
//   if (!reply && request_error_class(reply.error().kind) == RequestErrorClass::Fatal) end_link();
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tavro::app::sharing {

// RequestErrorClass: what the loops do about a failed request.
enum class RequestErrorClass {
  Transient,     // retry; silence is reported once as Dropped
  TokenRefused,  // forget the token and join again
  Fatal,         // the link ends
};

// RequestError: why one request gave no usable answer.
struct RequestError {
  enum class Kind {
    NoUsableAddress,  // no resolved address is private or loopback
    Text,             // resolver, TCP, TLS or read error; "no answer"; "answer cut off"; "answered N"
    Forbidden,        // 403: the token is no longer one of the meeting's phones
    BadAnswer,        // a 200 body that is not JSON or lacks a key; a status that is not three digits
    Full,             // the join answer says "full": true
    NotFound,         // 404: the meeting ended or the server changed its key
  };
  Kind kind = Kind::Text;
  std::string text;  // what happened, for the log; empty for the kinds that say it all

  friend bool operator==(const RequestError&, const RequestError&) = default;
};

RequestErrorClass request_error_class(RequestError::Kind kind);

// ReadError: how reading the answer ended when it did not end cleanly.
struct ReadError {
  std::string text;
  bool unexpected_eof = false;  // the server closed without TLS's closing message
};

// PeerAnswer: the status and the body of the answer another computer's server sent, the body cut to its Content-Length.
struct PeerAnswer {
  int status = 0;
  std::string body;
};

// answer_parse: `bytes` as one HTTP/1.1 answer. Without a blank line: the read error's text, else "no answer".
// A head that is not UTF-8 or whose status (the three characters from byte 9) is not three digits: BadAnswer.
// A read error counts only unless it is an unexpected end after a complete body of a given Content-Length;
// without one, a body shorter than its Content-Length gives "answer cut off".
std::expected<PeerAnswer, RequestError> answer_parse(std::string_view bytes,
                                                     const std::optional<ReadError>& read_error);

// keep_token_chars: the first `n` ASCII letters, digits and "-" of `text`, in order; the rest is skipped.
std::string keep_token_chars(std::string_view text, std::size_t n);

}  // namespace tavro::app::sharing
