/*
 * Both requests end in translate::chat on the engine held by the translator's backend, and differ
 * in what surrounds that call. The probe builds its own turns and keeps an adapter-off scope alive
 * over its runs, while the warm-up takes the turns of a real translation and leaves the adapter
 * alone. The probe turns a failed run into an empty entry; the warm-up hands the error to its
 * caller.
 */
#include "engine/translation_restart/speed_probe.h"

#include <string>

#include "engine/services/plain_requests.h"
#include "translate/config/request_flag.h"
#include "translate/requests/model_chat.h"
#include "translate/requests/shared_engine.h"

namespace tavro::engine {

std::vector<std::optional<float>> llm_speed_probe(translate::Translator& translator, std::uint32_t count) {
  const translate::EngineHandle& engine = translator.backend().engine;
  std::vector<std::optional<float>> speeds;
  speeds.reserve(count);
  // The probe measures the model itself: the adapter would only slow it down by a margin lines never see.
  const translate::AdapterOffScope plain;
  for (std::uint32_t run = 1; run <= count; ++run) {
    const std::vector<translate::ChatMessage> messages = {{std::string(kProbePrompt), translate::ChatRole::System},
                                                          {"Test " + std::to_string(run), translate::ChatRole::User}};
    const translate::ChatResult answer = translate::chat(engine, messages, kProbeTokens);
    // The speed is read right after its own run because the engine reports its last generation; a
    // failed run must not pick up the figure of the run before it.
    speeds.push_back(answer ? translate::engine_speed(engine) : std::nullopt);
  }
  return speeds;
}

std::vector<translate::ChatMessage> warm_up_request(const translate::Translator& translator) {
  return translation_request_messages(translator, "", kWarmUpLine);
}

std::expected<void, translate::TranslationError> warm_up_translation(translate::Translator& translator) {
  const std::vector<translate::ChatMessage> messages = warm_up_request(translator);
  const translate::ChatResult answer = translate::chat(translator.backend().engine, messages, kWarmUpTokens);
  if (!answer) return std::unexpected(answer.error());
  return {};
}

}  // namespace tavro::engine
