#include "sharing/connected/answer.h"

#include <cstdint>
#include <vector>

#include "net/response_head.h"

namespace tavro::app::sharing {

namespace {

bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

RequestError text_error(std::string text) { return {.kind = RequestError::Kind::Text, .text = std::move(text)}; }

}  // namespace

RequestErrorClass request_error_class(RequestError::Kind kind) {
  switch (kind) {
    case RequestError::Kind::NoUsableAddress:
    case RequestError::Kind::Text: return RequestErrorClass::Transient;
    case RequestError::Kind::Forbidden: return RequestErrorClass::TokenRefused;
    case RequestError::Kind::BadAnswer:
    case RequestError::Kind::Full:
    case RequestError::Kind::NotFound: break;
  }
  return RequestErrorClass::Fatal;
}

std::expected<PeerAnswer, RequestError> answer_parse(std::string_view bytes,
                                                     const std::optional<ReadError>& read_error) {
  const std::size_t blank = bytes.find("\r\n\r\n");
  if (blank == std::string_view::npos) return std::unexpected(text_error(read_error ? read_error->text : "no answer"));
  const std::expected<net::ResponseHead, std::string> head = net::response_head_read(bytes.substr(0, blank));
  if (!head) return std::unexpected(RequestError{.kind = RequestError::Kind::BadAnswer, .text = head.error()});
  const std::optional<std::uint64_t> expected = head->content_length;
  const int status = head->status;
  std::string_view body = bytes.substr(blank + 4);
  const bool complete = !expected || body.size() >= *expected;
  if (expected && body.size() > *expected) body = body.substr(0, static_cast<std::size_t>(*expected));
  if (read_error && !(expected && complete && read_error->unexpected_eof)) {
    return std::unexpected(text_error(read_error->text));
  }
  if (!complete) return std::unexpected(text_error("answer cut off"));
  return PeerAnswer{.status = status, .body = std::string(body)};
}

std::string keep_token_chars(std::string_view text, std::size_t n) {
  std::string kept;
  for (char c : text) {
    if (kept.size() == n) break;
    if (ascii_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-') kept.push_back(c);
  }
  return kept;
}

}  // namespace tavro::app::sharing
