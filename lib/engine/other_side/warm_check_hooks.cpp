#include "engine/other_side/warm_check_hooks.h"

#include <utility>

#include "engine/other_side/other_side_pack.h"

namespace tavro::engine {

void other_side_warm_hooks(WarmShareOptions& options, CheckPlaceEnv env) {
  options.other_side_pack = other_side_has_pack;
  KeptSlot* store = options.kept;
  env.store = store;
  options.check_model_preload = [store, env = std::move(env)](const SessionConfig& config,
                                                              runtime::Accelerator requested, ClaimGuard guard) {
    const std::optional<CheckOption> option = check_option_of(config);
    const PlacementClaim claim{.store = store ? store : &kept_slot(), .guard = guard};
    check_model_preload(option, other_side_pack_of(config, option), true, requested, claim, env);
  };
}

}  // namespace tavro::engine
