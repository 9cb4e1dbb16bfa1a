#include "cloud/voice/voice_token.h"

#include <utility>

#include "cloud/internal/token_exchange.h"
#include "cloud/voice/voice_names.h"

namespace tavro::cloud {
namespace {

std::unexpected<std::string> field_failure(std::string_view field) {
  return std::unexpected(internal::field_failure_text(field));
}

bool required_text(const nlohmann::json& answer, std::string_view field, std::string& out) {
  const auto found = answer.find(field);
  if (found == answer.end() || !found->is_string()) return false;
  out = found->get<std::string>();
  return true;
}

class ServiceVoiceTokenSource final : public VoiceTokenSource {
 public:
  ServiceVoiceTokenSource(TokenServiceSettings settings, base::Clock& clock) : exchange_(std::move(settings), clock) {}

  VoiceTokenResult fetch_voice() override {
    auto answer = exchange_.fetch("voice");
    if (!answer) return std::unexpected(std::move(answer.error()));
    return voice_token_of(*answer);
  }

 private:
  internal::TokenExchange exchange_;
};

}  // namespace

VoiceTokenResult voice_token_of(const nlohmann::json& answer) {
  if (!answer.is_object()) return std::unexpected(internal::source_failure_text("the answer is not a JSON object"));
  VoiceToken grant;
  if (!required_text(answer, "token", grant.token)) return field_failure("token");
  if (!required_text(answer, "model", grant.model)) return field_failure("model");
  if (!required_text(answer, "endpoint", grant.endpoint)) return field_failure("endpoint");
  const auto lifetime = answer.find("lifetime");
  const auto seconds = lifetime == answer.end() ? std::nullopt : internal::lifetime_seconds(*lifetime);
  if (!seconds) return field_failure("lifetime");
  grant.seconds = *seconds;
  const auto voices = answer.find("voices");
  if (voices != answer.end() && !voices->is_null()) {
    if (!voices->is_object()) return field_failure("voices");
    for (const auto& [key, voice] : voices->items()) {
      if (voice.is_string() && voice_name_usable(key) && voice_name_usable(voice.get_ref<const std::string&>())) {
        grant.voices[key] = voice.get<std::string>();
      }
    }
  }
  return grant;
}

std::shared_ptr<VoiceTokenSource> voice_token_source_new(TokenServiceSettings settings, base::Clock& clock) {
  return std::make_shared<ServiceVoiceTokenSource>(std::move(settings), clock);
}

}  // namespace tavro::cloud
