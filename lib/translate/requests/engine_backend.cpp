/*
 * Sends a chat to the cloud translator when there is one and falls back to the device engine,
 * recording on the backend which route was taken. Failures go into a bounded log guarded by a
 * mutex, while the count and the route are separate atomics.
 */
#include "translate/requests/engine_backend.h"

#include <utility>

#include "translate/requests/model_chat.h"

namespace tavro::translate {

std::vector<CloudFailure> EngineBackend::failure_log() const {
  std::lock_guard lock(log_mutex_);
  return log_;
}

void cloud_failure_record(EngineBackend& backend, const CloudError& error, base::SteadyTime started) {
  {
    // The size check and the append share one lock; otherwise two threads could both pass the
    // check and exceed the limit.
    std::lock_guard lock(backend.log_mutex_);
    if (backend.log_.size() < kFailureLogLimit) {
      backend.log_.push_back({error.display(), backend.clock.now() - started});
    }
  }
  backend.failures.fetch_add(1);
  backend.last_route.store(kRouteCloudFailed);
}

std::vector<CloudFailure> cloud_failures_take(EngineBackend& backend) {
  std::lock_guard lock(backend.log_mutex_);
  return std::exchange(backend.log_, {});
}

TextResult chat_device(EngineBackend& backend, std::span<const ChatMessage> messages, std::int32_t max_tokens) {
  backend.last_route.store(kRouteDevice);
  ChatResult answer = chat(backend.engine, messages, max_tokens);
  if (!answer) return std::unexpected(answer.error());
  return std::move(answer->text);
}

TextResult chat_cloud_first(EngineBackend& backend, std::span<const ChatMessage> messages, std::int32_t max_tokens) {
  if (!backend.cloud) return chat_device(backend, messages, max_tokens);
  const base::SteadyTime started = backend.clock.now();
  CloudResult answer = cloud_translate(*backend.cloud, messages, max_tokens);
  if (answer) {
    backend.failures.store(0);
    backend.last_route.store(kRouteCloud);
    return std::move(*answer);
  }
  cloud_failure_record(backend, answer.error(), started);
  // Calls chat directly because chat_device would overwrite kRouteCloudFailed with kRouteDevice.
  ChatResult device = chat(backend.engine, messages, max_tokens);
  if (!device) return std::unexpected(device.error());
  return std::move(device->text);
}

}  // namespace tavro::translate
