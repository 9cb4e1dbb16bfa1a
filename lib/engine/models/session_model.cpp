#include "engine/models/session_model.h"

#include <mutex>
#include <optional>
#include <utility>

#include "engine/models/handle_model.h"

namespace tavro::engine {
namespace {

// SessionEngine: the shared state behind every copy of one session's model call.
struct SessionEngine {
  std::shared_ptr<TranslationModelHold> slot;
  EngineStarter start;
  translate::EngineConfig config;
  std::mutex mutex;                                   // one start at a time
  std::optional<translate::TranslationError> failed;  // guarded by mutex

  std::expected<RunningModelRef, translate::TranslationError> engine() {
    std::lock_guard lock(mutex);
    if (RunningModelRef held = slot->current()) return held;
    if (failed) return std::unexpected(*failed);
    if (!start) return std::unexpected(translate::TranslationError::server(std::string(kModelNotLoadedText)));
    auto started = start(config);
    // A failed start would fail again at once, or after its whole time-out: every line would wait for it.
    if (!started) failed = started.error();
    return started;
  }
};

}  // namespace

ModelChat session_model_chat(std::shared_ptr<TranslationModelHold> slot, EngineStarter start,
                             translate::EngineConfig config) {
  auto shared = std::make_shared<SessionEngine>();
  shared->slot = std::move(slot);
  shared->start = std::move(start);
  shared->config = std::move(config);
  return [shared](std::span<const translate::ChatMessage> messages, std::int32_t max_tokens) -> translate::TextResult {
    auto engine = shared->engine();
    if (!engine) return std::unexpected(engine.error());
    auto backend = handle_engine_backend(*engine);
    if (!backend) return std::unexpected(translate::TranslationError::server(backend.error().message));
    return translate::chat_device(**backend, messages, max_tokens);
  };
}

}  // namespace tavro::engine
