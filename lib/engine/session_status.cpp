#include "engine/session_status.h"

#include <array>
#include <utility>

namespace tavro::engine {

SessionStatus::SessionStatus(Kind kind) : value(std::move(kind)) {}
SessionStatus::SessionStatus(Loading kind) : value(std::move(kind)) {}
SessionStatus::SessionStatus(Listening kind) : value(std::move(kind)) {}
SessionStatus::SessionStatus(Waiting kind) : value(std::move(kind)) {}
SessionStatus::SessionStatus(Permission kind) : value(std::move(kind)) {}
SessionStatus::SessionStatus(Paused kind) : value(std::move(kind)) {}
SessionStatus::SessionStatus(Failed kind) : value(std::move(kind)) {}
SessionStatus::SessionStatus(const SessionStatus&) = default;
SessionStatus::SessionStatus(SessionStatus&&) noexcept = default;
SessionStatus& SessionStatus::operator=(const SessionStatus&) = default;
SessionStatus& SessionStatus::operator=(SessionStatus&&) noexcept = default;
SessionStatus::~SessionStatus() = default;
bool operator==(const SessionStatus&, const SessionStatus&) = default;

std::string_view permission_source_name(PermissionSource source) {
  return source == PermissionSource::Mic ? "mic" : "system";
}

std::string_view status_state_name(const SessionStatus& status) {
  static constexpr std::array<std::string_view, std::variant_size_v<SessionStatus::Kind>> kNames = {
      "loading", "listening", "waiting", "permission", "paused", "failed"};
  return kNames[status.value.index()];
}

}  // namespace tavro::engine
