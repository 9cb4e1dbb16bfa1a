#include "cloud/internal/generate_attempt.h"

namespace tavro::cloud::internal {

bool is_retry_status(std::uint16_t status) {
  return status == 429 || status == 500 || status == 502 || status == 503 || status == 504;
}

GenerateAttempt generate_attempt(const CloudRequest& request, const BodySink& sink) {
  bool accepted = false;
  auto head = request_stream(request, {.on_head =
                                           [&](const ReplyHead& reply) {
                                             accepted = reply.status == 200;
                                             return accepted;
                                           },
                                       .on_body = [&](std::string_view piece) { return !sink || sink(piece); }});
  if (!head) {
    return {accepted ? GenerateAttempt::Outcome::BodyFailed : GenerateAttempt::Outcome::NoResponse, 0,
            head.error().display()};
  }
  if (!accepted) return {GenerateAttempt::Outcome::Refused, head->status, {}};
  return {GenerateAttempt::Outcome::Accepted, 200, {}};
}

}  // namespace tavro::cloud::internal
