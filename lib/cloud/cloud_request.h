// JSON requests over HTTPS: a request made from an agent, a method and an address, with headers and an optional
// JSON body, and its reply read whole (bounded) or handed to a reader as it arrives.
//
//   CloudRequest request = cloud_request(agent, HttpMethod::Post, base + "/v1beta/models/m:generateContent");
//   request_header(request, "x-goog-api-key", key);
//   request_json(request, body);   // written pretty-printed, with its content type
//   auto reply = request_read(request, 4 << 20);
//   if (!reply) return std::unexpected(reply.error());
//   if (reply->head.status != 200) ...;
//   auto answer = reply_json(*reply);
//
//   // A stream, read as it comes; a refused status's body is dropped unread:
//   auto head = request_stream(request, {.on_head = [](const ReplyHead& h) { return h.status == 200; },
//                                        .on_body = [&](std::string_view piece) { lines.feed(piece); return true; }});
//
// A request that cannot be made as it stands (an address that does not parse or is not https, a header name
// that is not a token, a header value with a control byte, such as a key pasted with a line break) fails
// with HttpError Request when it is sent, before anything leaves the program. The texts never hold the address,
// a header or the body.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "cloud/http_agent.h"
#include "cloud/http_error.h"

namespace tavro::cloud {

enum class HttpMethod : std::uint8_t { Get, Post };

struct HttpHeader {
  std::string name;
  std::string value;
  friend bool operator==(const HttpHeader&, const HttpHeader&) = default;
};

// CloudRequest: one request, built with the operations below and sent once or several times.
struct CloudRequest {
  HttpAgent agent;
  HttpMethod method = HttpMethod::Get;
  std::string url;
  std::vector<HttpHeader> headers;
  std::optional<std::string> body;  // the JSON body's text; GET requests have none
  // The first fault found while building, reported by every send (the text names no value).
  std::optional<HttpError> fault;
};

// cloud_request: a request of `method` for `url` through `agent`. The address is checked here: one that does not
// parse, has no host or is not "https" is recorded as the request's fault.
CloudRequest cloud_request(const HttpAgent& agent, HttpMethod method, std::string url);

// request_header: adds the header `name: value`. A name that is not a valid header name, or a value with a
// byte header_value_usable refuses, is recorded as the request's fault ("the header name is not valid",
// "a header value holds a control character").
void request_header(CloudRequest& request, std::string_view name, std::string_view value);

// request_json: makes `value`, pretty-printed (json_text_pretty), the request's body. When the request is
// sent without a content type of its own, "content-type: application/json; charset=utf-8" goes with it.
void request_json(CloudRequest& request, const nlohmann::json& value);

// ReplyHead: a reply's status and headers, in the order they came.
struct ReplyHead {
  std::uint16_t status = 0;
  std::vector<HttpHeader> headers;
};

// ReplyReader: what to do with a reply as it arrives. Both are called on the sending thread, during the send.
struct ReplyReader {
  // Called once the head is in; false drops the body unread (and the connection with it). Empty: read it.
  std::function<bool(const ReplyHead& head)> on_head;
  // Called with each piece of the body in order; false stops reading. Empty: the body is dropped.
  std::function<bool(std::string_view piece)> on_body;
};

// request_stream: sends the request and hands the reply to `reader`. Returns the head once the exchange has
// ended (the body read to its end, refused, or stopped by the reader). Fails with HttpError: Request (nothing
// sent), Client, Connect, Timeout, Transfer (also a body that breaks off), Status (an agent that fails on
// error statuses; the reader sees nothing), or Reader.
[[nodiscard]] HttpResult<ReplyHead> request_stream(const CloudRequest& request, const ReplyReader& reader);

// CloudReply: a reply read whole.
struct CloudReply {
  ReplyHead head;
  std::string body;
};

// request_read: sends the request and reads the whole reply, its body at most `max_body` bytes. Fails as
// request_stream does, or with TooLarge "the reply's body is larger than {max_body} bytes".
[[nodiscard]] HttpResult<CloudReply> request_read(const CloudRequest& request, std::size_t max_body);

// reply_json: the reply's body parsed once as one JSON text (json_text_parse: at most 127 levels, valid
// UTF-8). Fails with that reader's InvalidInput texts.
[[nodiscard]] Result<nlohmann::json> reply_json(const CloudReply& reply);

}  // namespace tavro::cloud
