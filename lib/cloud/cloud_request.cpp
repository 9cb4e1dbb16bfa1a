/*
 * Builds HTTPS requests step by step, sends them and parses their replies. The building functions
 * note the first fault in the request itself, and request_stream refuses to send a request that
 * has one, so callers check for errors only at the send. request_read works through
 * request_stream, gathering the body's pieces up to a limit.
 */
#include "cloud/cloud_request.h"

#include <algorithm>

#include "base/text.h"
#include "cloud/cloud_url.h"
#include "cloud/header_bytes.h"
#include "cloud/internal/curl_exchange.h"
#include "cloud/json_text.h"

namespace tavro::cloud {
namespace {

constexpr std::string_view kContentType = "application/json; charset=utf-8";

void record_fault(CloudRequest& request, std::string text) {
  if (!request.fault) request.fault = HttpError{HttpError::Kind::Request, std::move(text)};
}

}  // namespace

CloudRequest cloud_request(const HttpAgent& agent, HttpMethod method, std::string url) {
  CloudRequest request{.agent = agent, .method = method, .url = std::move(url)};
  auto parsed = cloud_url_parse(request.url);
  if (!parsed) {
    record_fault(request, parsed.error().message);
  } else if (parsed->scheme != "https") {
    record_fault(request, "the address is not https");
  }
  return request;
}

void request_header(CloudRequest& request, std::string_view name, std::string_view value) {
  if (!header_name_valid(name)) {
    record_fault(request, "the header name is not valid");
  } else if (!header_value_usable(value)) {
    record_fault(request, "a header value holds a control character");
  }
  // A refused header is still added, but the recorded fault stops request_stream before it could
  // go out.
  request.headers.push_back({std::string(name), std::string(value)});
}

void request_json(CloudRequest& request, const nlohmann::json& value) { request.body = json_text_pretty(value); }

HttpResult<ReplyHead> request_stream(const CloudRequest& request, const ReplyReader& reader) {
  if (request.fault) return std::unexpected(*request.fault);
  // The request is const and may be sent again, so the default content type goes into a copy.
  std::vector<HttpHeader> headers = request.headers;
  const bool typed = std::any_of(headers.begin(), headers.end(), [](const HttpHeader& header) {
    return base::iequals_ascii(header.name, "content-type");
  });
  if (request.body && !typed) headers.push_back({"content-type", std::string(kContentType)});
  return internal::curl_exchange(*request.agent.state(), request, headers, reader);
}

HttpResult<CloudReply> request_read(const CloudRequest& request, std::size_t max_body) {
  std::string body;
  bool too_large = false;
  ReplyReader reader{.on_body = [&](std::string_view piece) {
    // The subtraction cannot wrap, as `body` never grows past max_body. With a limit of 65536 and
    // 65000 bytes held, a piece of 536 fits and one of 537 stops the read.
    if (piece.size() > max_body - body.size()) {
      too_large = true;
      return false;
    }
    body.append(piece);
    return true;
  }};
  auto head = request_stream(request, reader);
  // Tested before `head`, because a send stopped by its reader still returns a head, and the
  // cut-off body would pass for a whole one.
  if (too_large) {
    return std::unexpected(
        HttpError{HttpError::Kind::TooLarge, "the reply's body is larger than " + std::to_string(max_body) + " bytes"});
  }
  if (!head) return std::unexpected(std::move(head.error()));
  return CloudReply{std::move(*head), std::move(body)};
}

Result<nlohmann::json> reply_json(const CloudReply& reply) { return json_text_parse(reply.body); }

}  // namespace tavro::cloud
