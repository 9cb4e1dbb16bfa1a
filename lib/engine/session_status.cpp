#include "engine/session_status.h"

#include <array>

namespace tavro::engine {

std::string_view permission_source_name(PermissionSource source) {
  return source == PermissionSource::Mic ? "mic" : "system";
}

std::string_view status_state_name(const SessionStatus& status) {
  static constexpr std::array<std::string_view, std::variant_size_v<SessionStatus::Kind>> kNames = {
      "loading", "listening", "waiting", "permission", "paused", "failed"};
  return kNames[status.value.index()];
}

}  // namespace tavro::engine
