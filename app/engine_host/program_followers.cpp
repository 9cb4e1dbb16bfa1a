#include "engine_host/program_followers.h"

#include "privacy/personal.h"

namespace tavro::app::engine_host {

std::optional<nlohmann::json> ProgramFollowers::personal_masked(const nlohmann::json& payload, bool mask) {
  return privacy::personal_masked(payload, mask);
}

}  // namespace tavro::app::engine_host
