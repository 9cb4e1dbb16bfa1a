// The cloud model of the engine's retranslation and refinement: one request to the Gemini API with the model
// the caller names (services/cloud_model.h), through the session's Gemini client.
//
//   auto cloud = std::make_shared<GeminiCloudModel>(client);   // the client of the session's cloud translator
//   auto answer = cloud->generate(*client.retranslate_model(), request, 300);
//   if (!answer) log(answer.error().message);                 // "translation request: HTTP 503"
//
// Copies share the client's agent; any thread may call them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "cloud/gemini_client.h"
#include "engine/services/cloud_model.h"

namespace tavro::engine {

class GeminiCloudModel final : public CloudModel {
 public:
  explicit GeminiCloudModel(cloud::GeminiClient client) : client_(std::move(client)) {}

  // generate: gemini_generate with `model`: the answer's text; fails with the client's failure as a
  // tavro::Error carrying its display text (Unavailable).
  [[nodiscard]] Result<CloudAnswer> generate(std::string_view model, std::span<const translate::ChatMessage> request,
                                             std::int32_t max_tokens) override;

 private:
  cloud::GeminiClient client_;
};

}  // namespace tavro::engine
