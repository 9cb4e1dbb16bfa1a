#include "engine/models/cloud_part.h"

#include <utility>
#include <variant>

#include "base/unicode.h"
#include "cloud/boost_routes_fetch.h"
#include "cloud/cloud_translators.h"
#include "cloud/gemini_client.h"
#include "cloud/token_source.h"
#include "cloud/vertex_client.h"
#include "engine/notice.h"

namespace tavro::engine {
namespace {

const cloud::ClientTranslator* client_of(const translate::EngineBackend& part) {
  return dynamic_cast<const cloud::ClientTranslator*>(part.cloud.get());
}

const cloud::GeminiClient* gemini_of(const translate::EngineBackend& part) {
  const cloud::ClientTranslator* client = client_of(part);
  return client != nullptr ? std::get_if<cloud::GeminiClient>(&client->client()) : nullptr;
}

std::shared_ptr<translate::CloudTranslator> gemini_translator(const CloudTranslation& config, std::string key,
                                                              base::Sender<Event>& events, base::Clock& clock) {
  cloud::GeminiSettings settings{
      .api_key = std::move(key), .base_url = cloud::gemini_base_url(config.address_override), .roots = config.roots};
  if (!config.stronger_model) settings.retranslate_model.reset();
  auto client = cloud::gemini_client_new(std::move(settings), clock);
  if (!client) {
    (void)events.send(notice_event(Notice::CloudUnavailable{.reason = client.error().text}));
    return nullptr;
  }
  return std::make_shared<cloud::ClientTranslator>(std::move(*client));
}

std::shared_ptr<translate::CloudTranslator> vertex_translator(const CloudTranslation& config, const BoostRoute& service,
                                                              base::Clock& clock) {
  auto source = cloud::token_source_new(
      {.base_url = service.base_url, .credential = service.credential, .device = service.device, .roots = config.roots},
      cloud::TokenPurpose::Translation, clock);
  cloud::VertexConfig vertex{.roots = config.roots};
  return std::make_shared<cloud::ClientTranslator>(
      cloud::vertex_client_new(std::move(vertex), std::move(source), clock));
}

}  // namespace

std::unique_ptr<translate::EngineBackend> cloud_translator_build(const std::optional<CloudTranslation>& config,
                                                                 translate::EngineHandle device,
                                                                 base::Sender<Event>& events, base::Clock& clock) {
  auto part = std::make_unique<translate::EngineBackend>(std::move(device), clock);
  if (!config) return part;
  std::string key(base::trim_white_space(config->api_key));
  const bool gemini = !config->token_service || !key.empty();
  part->cloud = gemini ? gemini_translator(*config, std::move(key), events, clock)
                       : vertex_translator(*config, *config->token_service, clock);
  if (part->cloud && !gemini) {
    part->routes = cloud::boost_routes_start(config->token_service->base_url, {.roots = config->roots});
  }
  return part;
}

std::unique_ptr<translate::EngineBackend> cloud_part_clone(const translate::EngineBackend& part,
                                                           translate::EngineHandle device) {
  auto copy = std::make_unique<translate::EngineBackend>(std::move(device), part.clock);
  const cloud::ClientTranslator* client = client_of(part);
  copy->cloud = client != nullptr ? std::make_shared<cloud::ClientTranslator>(client->client()) : part.cloud;
  copy->routes = part.routes;
  return copy;
}

std::optional<std::string> stronger_model_name(const translate::EngineBackend& part) {
  const cloud::GeminiClient* gemini = gemini_of(part);
  if (gemini == nullptr) return std::nullopt;
  return gemini->retranslate_model();
}

std::optional<StrongerModelCall> retranslate_model_call(const Event::Line& line, const translate::EngineBackend& part) {
  if (line.via == LineVia::Refined || line.via == LineVia::Retranslated) return std::nullopt;
  if (auto model = stronger_model_name(part)) {
    return StrongerModelCall([client = *gemini_of(part), name = std::move(*model)](
                                 std::span<const translate::ChatMessage> request) -> ModelAnswer {
      auto answer = cloud::gemini_generate(client, name, request, static_cast<std::uint32_t>(kRetranslateTokens));
      if (!answer) return std::unexpected(answer.error().display());
      return std::move(*answer);
    });
  }
  const bool device_line = !line.via || line.via == LineVia::Fallback;
  if (!device_line || !part.cloud) return std::nullopt;
  return StrongerModelCall([translator = part.cloud](std::span<const translate::ChatMessage> request) -> ModelAnswer {
    auto answer = translate::cloud_translate(*translator, request, kRetranslateTokens);
    if (!answer) return std::unexpected(answer.error().display());
    return std::move(*answer);
  });
}

}  // namespace tavro::engine
