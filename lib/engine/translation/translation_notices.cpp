/*
 * Turns the state of the translation engine into notices for the application. One path describes a
 * started model and sends that description, also logging a fallback; the other asks the pace check
 * for a change and, on a finding, adjusts drafts and routes before it sends word.
 */
#include "engine/translation/translation_notices.h"

#include <cstdio>
#include <utility>

#include "translate/cloud_translator.h"
#include "translate/config/engine_status.h"
#include "translate/requests/shared_engine.h"

namespace tavro::engine {

std::optional<std::string> backend_word(std::optional<translate::ServerBackend> backend) {
  if (!backend) return std::nullopt;
  switch (*backend) {
    case translate::ServerBackend::Cpu: return "cpu";
    case translate::ServerBackend::Cuda: return "cuda";
    case translate::ServerBackend::Vulkan: return "vulkan";
    case translate::ServerBackend::Metal: return "metal";
    case translate::ServerBackend::OtherGpu: return "gpu";
  }
  // The switch has no default, so a compiler can warn of an enumerator left without a word. A
  // value that matches no case ends here and gives none.
  return std::nullopt;
}

Notice::TranslationReady translation_ready_payload(const translate::ServerHandle& server,
                                                   std::optional<translate::ServerBackend> backend) {
  Notice::TranslationReady ready;
  if (server.chosen_device) {
    // An empty description would leave the viewer without a name, so the identifier takes its
    // place.
    ready.device =
        server.chosen_device->description.empty() ? server.chosen_device->name : server.chosen_device->description;
  }
  ready.backend = backend_word(backend);
  ready.model = server.model_name;
  if (server.fallback_reason) {
    ready.fallback = Notice::TranslationFallback{.reason = server.fallback_reason->status,
                                                 .base_model = server.fallback_reason->memory_model_configured};
  }
  return ready;
}

void translation_ready_notice(const translate::Translator& translator, base::Sender<Event>& events) {
  const translate::EngineHandle& engine = translator.backend().engine;
  Notice::TranslationReady ready;
  // Without a server the payload stays empty, but the notice is still sent.
  if (engine.server()) ready = translation_ready_payload(*engine.server(), translate::engine_backend(engine));
  // This has to come before the send below, which moves `ready` away.
  if (ready.fallback) {
    const std::string line =
        "translation: not as configured: " + std::string(translate::engine_status_word(ready.fallback->reason)) + "\n";
    std::fputs(line.c_str(), stderr);
  }
  (void)events.send(notice_event(Notice{std::move(ready)}));
}

void falling_behind_check(const translate::Translator& translator, PaceState& pace,
                          std::optional<Command::LineDraft>& kept_draft, std::uint64_t waiting,
                          std::optional<WaitingItem> oldest_line, std::optional<WaitingItem> in_translation,
                          base::Sender<Event>& events, base::SteadyTime now) {
  // The optional has three outcomes. None means no change, and is the only one that returns early;
  // false is still a finding, namely that the captions are behind while drafts were already off.
  // Test its presence here, not its value.
  const std::optional<bool> drafts_off = pace_lag_check(pace, now, waiting, oldest_line, in_translation);
  if (!drafts_off) return;
  kept_draft.reset();
  // From now on the paced pairs may go to the cloud (see boost_route_allows).
  if (translator.backend().routes) translate::boost_routes_flag_on(*translator.backend().routes);
  (void)events.send(notice_event(Notice{Notice::FallingBehind{.drafts_off = *drafts_off}}));
}

}  // namespace tavro::engine
