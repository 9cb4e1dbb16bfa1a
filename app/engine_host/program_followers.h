// ProgramFollowers: the program's followers of a meeting (program_host_services gives them to every host).
// Each operation whose feature is built calls that feature's body; the others keep NoFollowers' answers, and a
// later feature overrides its own operations here. So far built: the masking of personal details
// (personal_masked).
//
//   HostServices services{..., .followers = std::make_shared<ProgramFollowers>(), ...};
//
// Any thread; the operations hold no state of their own.
#pragma once

#include "engine_host/host_followers.h"

namespace tavro::app::engine_host {

class ProgramFollowers final : public NoFollowers {
 public:
  // personal_masked: with `mask`, the payload's copy with every personal detail in its strings masked; none
  // without, so that the host uses the payload itself.
  std::optional<nlohmann::json> personal_masked(const nlohmann::json& payload, bool mask) override;
};

}  // namespace tavro::app::engine_host
