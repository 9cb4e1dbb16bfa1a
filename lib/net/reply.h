// HttpReply: what a route of the program's HTTP servers answers (the status after "HTTP/1.1 ", the Content-Type and
// the body), the small vocabulary of statuses, texts and content types the servers word their answers in, and
// the reply head written before a body: the status, the type and the length, the server's own header lines in
// its order, and "Connection: close" (every server here answers one request per connection).
//
//   HttpReply reply = text_reply(kNotFound, kNotFoundText);   // "404 Not Found", "Not found"
//   HttpReply page{std::string(kOk), std::string(kHtmlType), std::move(html)};
//   HttpReply joined = json_reply({{"number", 3}, {"token", token}});
//   send(reply_head(reply, {"Cache-Control: no-store", "Referrer-Policy: no-referrer"}) + reply.body);
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace tavro::net {

struct HttpReply {
  std::string status;
  std::string content_type;
  std::string body;
  friend bool operator==(const HttpReply&, const HttpReply&) = default;
};

inline constexpr std::string_view kOk = "200 OK";
inline constexpr std::string_view kBadRequest = "400 Bad Request";
inline constexpr std::string_view kForbidden = "403 Forbidden";
inline constexpr std::string_view kNotFound = "404 Not Found";
inline constexpr std::string_view kMethodNotAllowed = "405 Method Not Allowed";
inline constexpr std::string_view kLengthRequired = "411 Length Required";
inline constexpr std::string_view kContentTooLarge = "413 Content Too Large";
inline constexpr std::string_view kTooManyRequests = "429 Too Many Requests";
inline constexpr std::string_view kHeadTooLarge = "431 Request Header Fields Too Large";

inline constexpr std::string_view kBadRequestText = "Bad request";
inline constexpr std::string_view kNotFoundText = "Not found";
inline constexpr std::string_view kMethodNotAllowedText = "Method not allowed";
inline constexpr std::string_view kTooManyRequestsText = "Too many requests";
inline constexpr std::string_view kLengthRequiredText = "Length required";
inline constexpr std::string_view kTooLargeText = "Too large";

inline constexpr std::string_view kHtmlType = "text/html; charset=utf-8";
inline constexpr std::string_view kCssType = "text/css; charset=utf-8";
inline constexpr std::string_view kScriptType = "text/javascript; charset=utf-8";
inline constexpr std::string_view kJsonType = "application/json; charset=utf-8";
inline constexpr std::string_view kPlainType = "text/plain; charset=utf-8";
inline constexpr std::string_view kWavType = "audio/wav";
inline constexpr std::string_view kFontType = "font/woff2";

// text_reply: a plain-text reply of `status` with `text` as its body.
inline HttpReply text_reply(std::string_view status, std::string_view text) {
  return {std::string(status), std::string(kPlainType), std::string(text)};
}

// json_reply: "200 OK" with kJsonType and `value` as compact JSON, the members of every object in byte order of
// their names; a text that is not UTF-8 is written as U+FFFD rather than failing.
HttpReply json_reply(const nlohmann::json& value);

// reply_head: the head written before `reply`'s body, ending with the blank line: "HTTP/1.1 " and the status,
// Content-Type, Content-Length (the body's bytes), each of `lines` (a whole header line without its CR LF) in
// its order, and "Connection: close".
std::string reply_head(const HttpReply& reply, std::span<const std::string> lines);
std::string reply_head(const HttpReply& reply, std::initializer_list<std::string> lines);

}  // namespace tavro::net
