// SharingReply: what a route of either sharing server answers (the status after "HTTP/1.1 ", the Content-Type
// and the body), and the server's small vocabulary of replies and content types, so that the two servers word
// their refusals alike.
//
//   SharingReply reply = text_reply(kNotFound, kNotFoundText);   // "404 Not Found", "Not found"
//   SharingReply page{std::string(kOk), std::string(kHtmlType), std::move(html)};
//   SharingReply joined = json_reply({{"number", 3}, {"token", token}});
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace tavro::app::sharing {

struct SharingReply {
  std::string status;
  std::string content_type;
  std::string body;
  friend bool operator==(const SharingReply&, const SharingReply&) = default;
};

inline constexpr std::string_view kOk = "200 OK";
inline constexpr std::string_view kBadRequest = "400 Bad Request";
inline constexpr std::string_view kForbidden = "403 Forbidden";
inline constexpr std::string_view kNotFound = "404 Not Found";
inline constexpr std::string_view kMethodNotAllowed = "405 Method Not Allowed";
inline constexpr std::string_view kTooManyRequests = "429 Too Many Requests";

inline constexpr std::string_view kBadRequestText = "Bad request";
inline constexpr std::string_view kNotAPhoneText = "Not a phone of this meeting";
inline constexpr std::string_view kNotFoundText = "Not found";
inline constexpr std::string_view kMethodNotAllowedText = "Method not allowed";
inline constexpr std::string_view kReadOnlyText = "Read only";
inline constexpr std::string_view kTooManyRequestsText = "Too many requests";

inline constexpr std::string_view kHtmlType = "text/html; charset=utf-8";
inline constexpr std::string_view kCssType = "text/css; charset=utf-8";
inline constexpr std::string_view kScriptType = "text/javascript; charset=utf-8";
inline constexpr std::string_view kJsonType = "application/json; charset=utf-8";
inline constexpr std::string_view kPlainType = "text/plain; charset=utf-8";
inline constexpr std::string_view kWavType = "audio/wav";
inline constexpr std::string_view kFontType = "font/woff2";

// text_reply: a plain-text reply of `status` with `text` as its body.
inline SharingReply text_reply(std::string_view status, std::string_view text) {
  return {std::string(status), std::string(kPlainType), std::string(text)};
}

// json_reply: "200 OK" with kJsonType and `value` as compact JSON, the members of every object in byte order of
// their names; a text that is not UTF-8 is written as U+FFFD rather than failing.
SharingReply json_reply(const nlohmann::json& value);

}  // namespace tavro::app::sharing
