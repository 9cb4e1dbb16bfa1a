#include "engine_host/program_followers.h"

#include "context/material/material.h"
#include "privacy/personal.h"

namespace tavro::app::engine_host {

std::optional<nlohmann::json> ProgramFollowers::personal_masked(const nlohmann::json& payload, bool mask) {
  return privacy::personal_masked(payload, mask);
}

void ProgramFollowers::materials_clear() {
  if (app_) context::material_new_session(*app_);
}

}  // namespace tavro::app::engine_host
