// The warm-up share's hooks for the other side's check model: whether a configuration's other side has a pack,
// and the preload that places the model beside the prepared recognizers, so that the session's own placement
// takes it from the kept slot instead of loading.
//
//   WarmShareOptions options{.prepare_recognizers = plan};
//   other_side_warm_hooks(options);
//   auto share = LiveWarmShare::warm_share_new(std::move(options));
#pragma once

#include "engine/models/live_warm_share.h"
#include "engine/other_side/check_placement.h"

namespace tavro::engine {

// other_side_warm_hooks: sets `other_side_pack` (other_side_has_pack) and `check_model_preload`
// (check_model_preload with the configuration's option and pack, warm, the claim held in the share's kept
// slot). `env` is the placement's; its store follows the share's `kept`.
void other_side_warm_hooks(WarmShareOptions& options, CheckPlaceEnv env = {});

}  // namespace tavro::engine
