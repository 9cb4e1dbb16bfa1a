#include "engine_host/program_followers.h"

#include <algorithm>

#include "core/app.h"
#include "privacy/personal.h"

namespace tavro::app::engine_host {

std::optional<nlohmann::json> ProgramFollowers::personal_masked(const nlohmann::json& payload, bool mask) {
  return privacy::personal_masked(payload, mask);
}

void ProgramFollowers::packs_used_add(const std::string& pack_id) {
  if (app_ == nullptr) return;
  // Only the host thread adds, so the copy cannot miss another add.
  std::vector<std::string> ids = app_->state().heard_packs.copy();
  if (std::ranges::find(ids, pack_id) != ids.end()) return;
  ids.push_back(pack_id);
  app_->state().heard_packs.replace(std::move(ids));
}

}  // namespace tavro::app::engine_host
