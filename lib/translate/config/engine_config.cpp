#include "translate/config/engine_config.h"

namespace tavro::translate {

namespace {

template <class T, class Eq>
bool optional_eq(const std::optional<T>& a, const std::optional<T>& b, Eq eq) {
  if (a.has_value() != b.has_value()) return false;
  return !a.has_value() || eq(*a, *b);
}

// std::filesystem::path compares element by element, so repeated separators do not count.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) { return a == b; }

// An updated model may keep its name: the bytes tell the two apart. Bytes never change once made, so the
// same buffer needs no look.
bool same_memory_model(const MemoryModel& a, const MemoryModel& b) {
  if (a.name != b.name) return false;
  if (a.bytes == b.bytes) return true;
  if (!a.bytes || !b.bytes) return false;
  return *a.bytes == *b.bytes;
}

}  // namespace

bool engine_config_eq(const EngineConfig& a, const EngineConfig& b) {
  return a.gpu_layers == b.gpu_layers && a.threads == b.threads && a.context_size == b.context_size &&
         a.in_process_wanted == b.in_process_wanted && a.in_process_only == b.in_process_only &&
         same_path(a.server_path, b.server_path) && same_path(a.model_path, b.model_path) &&
         a.start_timeout == b.start_timeout && a.request_timeout == b.request_timeout &&
         a.first_request_timeout == b.first_request_timeout && a.device_name == b.device_name &&
         optional_eq(a.memory_model, b.memory_model, same_memory_model) &&
         optional_eq(a.adapter_path, b.adapter_path, same_path);
}

}  // namespace tavro::translate
