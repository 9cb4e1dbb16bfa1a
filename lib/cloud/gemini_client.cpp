#include "cloud/gemini_client.h"

#include <utility>

#include "base/unicode.h"
#include "cloud/cloud_request.h"
#include "cloud/cloud_url.h"
#include "cloud/internal/generate_attempt.h"

namespace tavro::cloud {

using internal::GenerateAttempt;
using translate::TranslationError;

std::string gemini_base_url(std::string_view override_address) {
  std::string_view address = base::trim_white_space(override_address);
  if (address.empty()) return std::string(kGeminiBaseUrl);
  while (address.ends_with('/')) address.remove_suffix(1);
  return std::string(address);
}

GeminiClient::GeminiClient(GeminiSettings settings, base::Clock& clock)
    : settings_(std::move(settings)),
      agent_(AgentOptions{.connect_timeout = settings_.connect_timeout,
                          .response_timeout = settings_.response_timeout,
                          .total_timeout = settings_.total_timeout,
                          .error_statuses_fail = false,
                          .roots = settings_.roots},
             clock),
      clock_(&clock) {}

std::expected<GeminiClient, TranslationError> gemini_client_new(GeminiSettings settings, base::Clock& clock) {
  if (base::trim_white_space(settings.api_key).empty()) return std::unexpected(TranslationError::server("no API key"));
  auto address = cloud_url_parse(settings.base_url);
  if (!address) return std::unexpected(TranslationError::server("the service address is not valid"));
  if (address->scheme != "https") return std::unexpected(TranslationError::server("the service address is not https"));
  return GeminiClient(std::move(settings), clock);
}

PostResult gemini_post(const GeminiClient& client, std::string_view model, std::string_view method,
                       std::span<const translate::ChatMessage> messages, std::uint32_t max_tokens,
                       const BodySink& sink) {
  const GeminiSettings& settings = client.settings();
  CloudRequest request =
      cloud_request(client.agent(), HttpMethod::Post,
                    settings.base_url + "/v1beta/models/" + std::string(model) + ":" + std::string(method));
  request_header(request, "x-goog-api-key", settings.api_key);
  request_json(request, generate_request_body(messages, thinking_budget_for(model), max_tokens));

  std::string failure;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt > 0) client.clock().sleep_for(internal::kRetryPause);
    GenerateAttempt outcome = internal::generate_attempt(request, sink);
    switch (outcome.outcome) {
      case GenerateAttempt::Outcome::Accepted: return {};
      case GenerateAttempt::Outcome::BodyFailed:
        return std::unexpected(TranslationError::request(std::move(outcome.text)));
      case GenerateAttempt::Outcome::NoResponse: failure = std::move(outcome.text); break;
      case GenerateAttempt::Outcome::Refused:
        failure = "HTTP " + std::to_string(outcome.status);
        if (!internal::is_retry_status(outcome.status)) return std::unexpected(TranslationError::request(failure));
        break;
    }
  }
  return std::unexpected(TranslationError::request(std::move(failure)));
}

GenerateResult gemini_generate(const GeminiClient& client, std::string_view model,
                               std::span<const translate::ChatMessage> messages, std::uint32_t max_tokens) {
  return whole_answer(
      [&](const BodySink& sink) { return gemini_post(client, model, kGenerateMethod, messages, max_tokens, sink); },
      "");
}

}  // namespace tavro::cloud
