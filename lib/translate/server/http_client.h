// Plain HTTP requests to the llama.cpp server child on the loopback interface, over libcurl.
//
// This is the one file that calls libcurl (but for its set-up, curl_global.h): its failures become the Errors returned
// here. Every request has a whole-request time-out (connecting, sending, waiting and reading the entire answer),
// answers with any status come back as answers, proxies from the environment are never used, and only "http" is spoken.
//
//   internal::HttpRequest request{.url = base + "/health", .timeout = std::chrono::seconds(10)};
//   auto answer = internal::http_fetch(request, 1 << 20);
//   if (!answer) return std::unexpected(answer.error());   // e.g. Unavailable "Failed to connect to 127.0.0.1 ..."
//   if (answer->status == 200) ...
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace tavro::translate::internal {

struct HttpRequest {
  std::string url;
  bool post = false;         // POST `body`, else GET
  std::string body;          // POST only
  std::string content_type;  // POST only
  std::string bearer;        // when not empty: "Authorization: Bearer {bearer}"; a secret, never logged
  std::chrono::nanoseconds timeout = std::chrono::seconds(30);  // the whole request; at least 1 ms is used
};

struct HttpAnswer {
  long status = 0;
  std::string body;
};

// http_fetch: sends the request and reads the whole answer. Fails with the client's error text: Timeout for the
// time-out (its text always contains "timed out"), Unavailable when there is no connection or the client could
// not start ("the HTTP client could not start"), Io for a broken answer; or InvalidInput "the answer is larger
// than {max_body} bytes".
[[nodiscard]] Result<HttpAnswer> http_fetch(const HttpRequest& request, std::size_t max_body);

// HttpStreamed: how a streamed request ended.
struct HttpStreamed {
  long status = 0;       // the answer's status; the body of a status other than 200 is not read
  bool stopped = false;  // on_data asked to stop
};

// http_stream: sends the request; once the answer's head is in and its status is 200, hands the body to
// `on_data` in the pieces it arrives in (at most 8192 bytes each); `on_data` returns false to stop reading.
// Fails with the client's error, as http_fetch does, also when the body breaks off (a body that simply
// ends is no failure here: the caller judges whether it was complete).
[[nodiscard]] Result<HttpStreamed> http_stream(const HttpRequest& request,
                                               const std::function<bool(std::string_view chunk)>& on_data);

}  // namespace tavro::translate::internal
