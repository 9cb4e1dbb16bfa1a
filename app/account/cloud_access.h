// A session's cloud access from the signed-in account: the maker's service gives short-lived grants on the
// account's behalf for cloud translation, boosted recognition and the cloud voice. Each needs the service's
// address (and a machine policy that is not offline: service_configured) and a signed-in account; without
// them nothing is attached and the session works on what it has.
//
//   cloud_access_attach(app, config, settings::boost_wanted(settings));   // the session build
//   cloud_voice_start(app, plan, settings);                               // after it made the voice plan
#pragma once

#include <optional>

#include "engine/session_config.h"
#include "settings/record.h"
#include "settings/session/voice.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::account {

// account_route: the service address, the account's credential and its device identifier (copied under the
// session lock), the three texts every token source of the service is made from; none when the service is
// not configured, no account state is registered, its session lock is broken or no one is signed in.
std::optional<engine::BoostRoute> account_route(core::App& app);

// cloud_access_attach: with account_route, the token service of the configuration's cloud translation when it
// holds no key of the user's own (blank once trimmed), and the boosted recognition's route when `boost`.
// Nothing changes without a route.
void cloud_access_attach(core::App& app, engine::SessionConfig& config, bool boost);

// cloud_voice_start: when `settings` turn `whisper_cloud` on and account_route gives a route: a new cloud
// voice in `plan`'s slot, replacing one put there before: the voice token source over the route, the voices
// of `whisper_cloud_voices`, the time limits 3 s (connecting, each read or write), 4 s (first audio), 20 s (a
// caption), 10 s (a token's life left for reuse) and 60 s (rest after a failure), timed on the App's clock.
// Otherwise the plan stays as it was.
void cloud_voice_start(core::App& app, settings::VoicePlan& plan, const settings::Settings& settings);

}  // namespace tavro::app::account
