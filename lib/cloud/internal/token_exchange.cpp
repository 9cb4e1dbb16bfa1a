#include "cloud/internal/token_exchange.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

#include "cloud/cloud_request.h"
#include "cloud/json_text.h"

namespace tavro::cloud::internal {

std::string source_failure_text(std::string_view text) {
  return std::string(kTokenSourceMarker) + ": " + std::string(text);
}

std::string field_failure_text(std::string_view field) {
  return source_failure_text("the answer's " + std::string(field) + " is missing or not valid");
}

std::optional<std::uint64_t> lifetime_seconds(const nlohmann::json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer()) return std::nullopt;  // negative
  if (!value.is_number_float()) return std::nullopt;
  const double seconds = value.get<double>();
  if (!std::isfinite(seconds) || seconds < 0 || std::floor(seconds) != seconds) return std::nullopt;
  if (seconds >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(seconds);
}

TokenExchange::TokenExchange(TokenServiceSettings settings, base::Clock& clock)
    : settings_(std::move(settings)),
      agent_(AgentOptions{.connect_timeout = std::chrono::seconds(3),
                          .response_timeout = std::chrono::seconds(8),
                          .total_timeout = std::chrono::seconds(15),
                          .error_statuses_fail = false,
                          .roots = settings_.roots},
             clock) {
  while (settings_.base_url.ends_with('/')) settings_.base_url.pop_back();
}

std::expected<nlohmann::json, std::string> TokenExchange::fetch(std::string_view purpose) {
  CloudRequest request = cloud_request(agent_, HttpMethod::Post, settings_.base_url + std::string(kTokenPath));
  request_header(request, "authorization", "Bearer " + settings_.credential);
  request_header(request, "x-tavro-device", settings_.device);
  request_json(request, {{"purpose", purpose}});
  std::string body;
  bool too_large = false;
  auto head = request_stream(request, {.on_head = [](const ReplyHead& reply) { return reply.status == 200; },
                                       .on_body =
                                           [&](std::string_view piece) {
                                             too_large = piece.size() > kMaxTokenAnswer - body.size();
                                             if (!too_large) body.append(piece);
                                             return !too_large;
                                           }});
  if (!head) return std::unexpected(source_failure_text(head.error().display()));
  if (head->status != 200) return std::unexpected(source_failure_text("HTTP " + std::to_string(head->status)));
  if (too_large) {
    return std::unexpected(
        source_failure_text("the reply's body is larger than " + std::to_string(kMaxTokenAnswer) + " bytes"));
  }
  auto answer = json_text_parse(body);
  if (!answer) return std::unexpected(source_failure_text(answer.error().message));
  return std::move(*answer);
}

}  // namespace tavro::cloud::internal
