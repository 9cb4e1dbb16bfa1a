/*
 * Compares requests by accelerator and path, and hands out ids.
 */
#include "engine/shared_whisper/whisper_settings.h"

#include <atomic>
#include <filesystem>

namespace tavro::engine {

bool same_model(const WhisperSettings& a, const WhisperSettings& b) {
  return a.accelerator == b.accelerator && std::filesystem::path(a.model_path) == std::filesystem::path(b.model_path);
}

std::uint64_t shared_whisper_id() {
  static std::atomic<std::uint64_t> next{1};
  // Relaxed order is enough: ids need only be distinct, and they publish no other data.
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace tavro::engine
