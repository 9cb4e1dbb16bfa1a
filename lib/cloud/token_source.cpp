#include "cloud/token_source.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

#include <nlohmann/json.hpp>

#include "cloud/internal/token_exchange.h"

namespace tavro::cloud {

using translate::TranslationError;

namespace {

std::unexpected<TranslationError> source_failure(std::string_view text) {
  return std::unexpected(TranslationError::request(internal::source_failure_text(text)));
}

std::unexpected<TranslationError> field_failure(std::string_view field) {
  return std::unexpected(TranslationError::request(internal::field_failure_text(field)));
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
  const auto seconds = lifetime == answer.end() ? std::nullopt : internal::lifetime_seconds(*lifetime);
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
      : exchange_(std::move(settings), clock), purpose_(purpose) {}

  TokenResult fetch() override {
    auto answer = exchange_.fetch(purpose_ == TokenPurpose::Translation ? "translation" : "recognition");
    if (!answer) return std::unexpected(TranslationError::request(std::move(answer.error())));
    return grant_of(*answer);
  }

 private:
  internal::TokenExchange exchange_;
  TokenPurpose purpose_;
};

}  // namespace

std::shared_ptr<TokenSource> token_source_new(TokenServiceSettings settings, TokenPurpose purpose, base::Clock& clock) {
  return std::make_shared<ServiceTokenSource>(std::move(settings), purpose, clock);
}

}  // namespace tavro::cloud
