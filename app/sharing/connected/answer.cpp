#include "sharing/connected/answer.h"

#include <cstdint>
#include <vector>

#include "base/text.h"

namespace tavro::app::sharing {

namespace {

bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A length of more than 19 digits cannot be met by a 4 MiB read; it reads as too long rather than wrapping.
std::optional<std::uint64_t> length_of(std::string_view value) {
  value = trim(value);
  if (value.starts_with('+')) value.remove_prefix(1);
  if (value.empty() || value.size() > 19) return std::nullopt;
  std::uint64_t length = 0;
  for (char c : value) {
    if (!ascii_digit(c)) return std::nullopt;
    length = length * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return length;
}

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

std::expected<HttpReply, RequestError> answer_parse(std::string_view bytes,
                                                    const std::optional<ReadError>& read_error) {
  const std::size_t blank = bytes.find("\r\n\r\n");
  if (blank == std::string_view::npos) return std::unexpected(text_error(read_error ? read_error->text : "no answer"));
  const std::string_view head = bytes.substr(0, blank);
  if (!base::is_valid_utf8(head)) {
    return std::unexpected(RequestError{.kind = RequestError::Kind::BadAnswer, .text = "the head is not UTF-8"});
  }
  std::optional<std::uint64_t> expected;
  for (std::size_t from = 0; from <= head.size();) {
    const std::size_t end = std::min(head.find("\r\n", from), head.size());
    const std::string_view line = head.substr(from, end - from);
    from = end + 2;
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && equals_ignoring_case(line.substr(0, colon), "content-length")) {
      expected = length_of(line.substr(colon + 1));
    }
  }
  if (head.size() < 12 || !ascii_digit(head[9]) || !ascii_digit(head[10]) || !ascii_digit(head[11])) {
    return std::unexpected(RequestError{.kind = RequestError::Kind::BadAnswer, .text = "no status"});
  }
  const int status = (head[9] - '0') * 100 + (head[10] - '0') * 10 + (head[11] - '0');
  std::string_view body = bytes.substr(blank + 4);
  const bool complete = !expected || body.size() >= *expected;
  if (expected && body.size() > *expected) body = body.substr(0, static_cast<std::size_t>(*expected));
  if (read_error && !(expected && complete && read_error->unexpected_eof)) {
    return std::unexpected(text_error(read_error->text));
  }
  if (!complete) return std::unexpected(text_error("answer cut off"));
  return HttpReply{.status = status, .body = std::string(body)};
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
