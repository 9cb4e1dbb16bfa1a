// ProgramFollowers: the program's followers of a meeting (program_host_services gives them to every host).
// Each operation whose feature is built calls that feature's body; the others keep NoFollowers' answers, and a
// later feature overrides its own operations here. So far built: the masking of personal details
// (personal_masked) and the end of a meeting's corrections (materials_clear).
//
//   HostServices services{..., .followers = std::make_shared<ProgramFollowers>(app), ...};
//
// Any thread; the operations hold no state of their own.
#pragma once

#include "engine_host/host_followers.h"

namespace tavro::app {
class App;
}

namespace tavro::app::engine_host {

class ProgramFollowers final : public NoFollowers {
 public:
  // ProgramFollowers: over `app`, whose records the followers change; without one (tests of the host's own
  // passes) the followers that need it do nothing.
  ProgramFollowers() = default;
  explicit ProgramFollowers(App& app) : app_(&app) {}

  // personal_masked: with `mask`, the payload's copy with every personal detail in its strings masked; none
  // without, so that the host uses the payload itself.
  std::optional<nlohmann::json> personal_masked(const nlohmann::json& payload, bool mask) override;
  // materials_clear: the meeting that ended took its corrections with it (context::material_new_session); the
  // pasted material and the calendar event stay until the user clears them.
  void materials_clear() override;

 private:
  App* app_ = nullptr;
};

}  // namespace tavro::app::engine_host
