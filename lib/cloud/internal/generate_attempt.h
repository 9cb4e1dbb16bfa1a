// One POST of a generate request and what came of it, for the retry rules of the two model clients.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "base/clock.h"
#include "cloud/cloud_request.h"
#include "cloud/generate_content.h"

namespace tavro::cloud::internal {

// kRetryPause: the pause before a generate request is repeated.
inline constexpr base::Duration kRetryPause = std::chrono::milliseconds(800);

// is_retry_status: 429, 500, 502, 503 and 504, the statuses after which a request is repeated.
bool is_retry_status(std::uint16_t status);

struct GenerateAttempt {
  enum class Outcome : std::uint8_t {
    Accepted,    // 200: the body went to the sink to its end, or until the sink stopped it
    Refused,     // another status: `status`; the body was dropped unread
    NoResponse,  // no reply: `text` is the HTTP client's (no connection, TLS, a time-out before the head)
    BodyFailed,  // 200, then the body broke off or outlasted the exchange's time-out: `text`
  };
  Outcome outcome = Outcome::NoResponse;
  std::uint16_t status = 0;
  std::string text;
};

// generate_attempt: sends `request` once; the body of a 200 reply goes to `sink`.
GenerateAttempt generate_attempt(const CloudRequest& request, const BodySink& sink);

}  // namespace tavro::cloud::internal
