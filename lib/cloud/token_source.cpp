#include "cloud/token_source.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "cloud/cloud_request.h"
#include "cloud/http_agent.h"
#include "cloud/json_text.h"

namespace tavro::cloud {

using translate::TranslationError;

namespace {

std::unexpected<TranslationError> source_failure(std::string_view text) {
  return std::unexpected(TranslationError::request(std::string(kTokenSourceMarker) + ": " + std::string(text)));
}

std::unexpected<TranslationError> field_failure(std::string_view field) {
  return source_failure("the answer's " + std::string(field) + " is missing or not valid");
}

// A whole number of seconds, at least 0; one beyond the range saturates. Whole numbers past 2^64 - 1 are read
// as floating-point numbers.
std::optional<std::uint64_t> lifetime_seconds(const nlohmann::json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer()) return std::nullopt;  // negative
  if (!value.is_number_float()) return std::nullopt;
  const double seconds = value.get<double>();
  if (!std::isfinite(seconds) || seconds < 0 || std::floor(seconds) != seconds) return std::nullopt;
  if (seconds >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(seconds);
}

// An optional text: absent or null is none; a string is the text; anything else is not valid.
bool optional_text(const nlohmann::json& answer, std::string_view field, std::optional<std::string>& out) {
  const auto found = answer.find(field);
  if (found == answer.end() || found->is_null()) return true;
  if (!found->is_string()) return false;
  out = found->get<std::string>();
  return true;
}

bool thinking_of(const nlohmann::json& answer, GrantThinking& out) {
  const auto found = answer.find("thinking");
  if (found == answer.end() || found->is_null()) return true;
  if (found->is_string()) {
    if (found->get_ref<const std::string&>() != "off") return false;
    out.kind = GrantThinking::Kind::Off;
    return true;
  }
  if (!found->is_number_unsigned() || found->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max()) {
    return false;
  }
  out = {GrantThinking::Kind::Budget, static_cast<std::uint32_t>(found->get<std::uint64_t>())};
  return true;
}

TokenResult grant_of(const nlohmann::json& answer) {
  if (!answer.is_object()) return source_failure("the answer is not a JSON object");
  VertexToken grant;
  const auto token = answer.find("token");
  if (token == answer.end() || !token->is_string()) return field_failure("token");
  grant.token = token->get<std::string>();
  const auto model = answer.find("model");
  if (model == answer.end() || !model->is_string()) return field_failure("model");
  grant.model = model->get<std::string>();
  const auto lifetime = answer.find("lifetime");
  const auto seconds = lifetime == answer.end() ? std::nullopt : lifetime_seconds(*lifetime);
  if (!seconds) return field_failure("lifetime");
  grant.lifetime = *seconds;
  if (!optional_text(answer, "endpoint", grant.endpoint)) return field_failure("endpoint");
  if (!optional_text(answer, "safety_identifier", grant.safety_identifier)) return field_failure("safety_identifier");
  if (!thinking_of(answer, grant.thinking)) return field_failure("thinking");
  return grant;
}

class ServiceTokenSource final : public TokenSource {
 public:
  ServiceTokenSource(TokenServiceSettings settings, TokenPurpose purpose, base::Clock& clock)
      : settings_(std::move(settings)),
        purpose_(purpose),
        agent_(AgentOptions{.connect_timeout = std::chrono::seconds(3),
                            .response_timeout = std::chrono::seconds(8),
                            .total_timeout = std::chrono::seconds(15),
                            .error_statuses_fail = false,
                            .roots = settings_.roots},
               clock) {
    while (settings_.base_url.ends_with('/')) settings_.base_url.pop_back();
  }

  TokenResult fetch() override {
    CloudRequest request = cloud_request(agent_, HttpMethod::Post, settings_.base_url + std::string(kTokenPath));
    request_header(request, "authorization", "Bearer " + settings_.credential);
    request_header(request, "x-tavro-device", settings_.device);
    request_json(request, {{"purpose", purpose_ == TokenPurpose::Translation ? "translation" : "recognition"}});
    std::string body;
    bool too_large = false;
    auto head = request_stream(request, {.on_head = [](const ReplyHead& reply) { return reply.status == 200; },
                                         .on_body =
                                             [&](std::string_view piece) {
                                               too_large = piece.size() > kMaxTokenAnswer - body.size();
                                               if (!too_large) body.append(piece);
                                               return !too_large;
                                             }});
    if (!head) return source_failure(head.error().display());
    if (head->status != 200) return source_failure("HTTP " + std::to_string(head->status));
    if (too_large) {
      return source_failure("the reply's body is larger than " + std::to_string(kMaxTokenAnswer) + " bytes");
    }
    auto answer = json_text_parse(body);
    if (!answer) return source_failure(answer.error().message);
    return grant_of(*answer);
  }

 private:
  TokenServiceSettings settings_;
  TokenPurpose purpose_;
  HttpAgent agent_;
};

}  // namespace

std::shared_ptr<TokenSource> token_source_new(TokenServiceSettings settings, TokenPurpose purpose, base::Clock& clock) {
  return std::make_shared<ServiceTokenSource>(std::move(settings), purpose, clock);
}

}  // namespace tavro::cloud
