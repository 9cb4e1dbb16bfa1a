// ProgramFollowers: the program's followers of a meeting (program_host_services gives them to every host).
// Each operation whose feature is built calls that feature's body; the others keep NoFollowers' answers, and a
// later feature overrides its own operations here. So far built: the masking of personal details
// (personal_masked) and the glossary packs the session turned on (packs_used_add, into AppState::heard_packs).
//
//   HostServices services{..., .followers = std::make_shared<ProgramFollowers>(app), ...};
//
// Any thread; the operations hold no state of their own (what they keep is in the App's AppState).
#pragma once

#include "engine_host/host_followers.h"

namespace tavro::app {
class App;
}

namespace tavro::app::engine_host {

class ProgramFollowers final : public NoFollowers {
 public:
  // ProgramFollowers: without an App, the operations that keep something in AppState do nothing.
  ProgramFollowers() = default;
  // ProgramFollowers: over `app`, which outlives the followers and has AppState registered.
  explicit ProgramFollowers(App& app) : app_(&app) {}

  // personal_masked: with `mask`, the payload's copy with every personal detail in its strings masked; none
  // without, so that the host uses the payload itself.
  std::optional<nlohmann::json> personal_masked(const nlohmann::json& payload, bool mask) override;
  // packs_used_add: `pack_id` joins AppState::heard_packs unless it is there.
  void packs_used_add(const std::string& pack_id) override;

 private:
  App* app_ = nullptr;
};

}  // namespace tavro::app::engine_host
