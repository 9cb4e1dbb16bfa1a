// AccountHooks: what the core and the engine host ask of the account (app/account), which sits above them.
// app/account fills the record (program_account_hooks) and app/main.cpp hands it to the App; an empty hook
// answers the feature's absence: no account state, no service address, no cloud access or voice.
//
//   options.account = account::program_account_hooks();
//   if (auto loaded = app.account_hooks().state_load(app); !loaded) return loaded;   // set-up
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/error.h"
#include "base/files.h"
#include "engine/session_config.h"
#include "settings/record.h"
#include "settings/session/voice.h"

namespace tavro::app::core {

class App;

struct AccountHooks {
  // state_load: makes and registers the account state at set-up; its failure ends set-up.
  std::function<Result<void>(App&)> state_load;
  // service_base_url: the account service's address from the environment `env`, read afresh; none when it is
  // not configured there.
  std::function<std::optional<std::string>(const base::EnvLookup& env)> service_base_url;
  // cloud_access_attach: gives a session's configuration the account service's token sources: cloud
  // translation's when it holds no key of the user's own, boosted recognition's when `boost`; nothing when the
  // account cannot give them.
  std::function<void(App&, engine::SessionConfig& config, bool boost)> cloud_access_attach;
  // cloud_voice_start: gives a session's voice `plan` the cloud voice when `settings` ask for it and the account
  // can give it; otherwise leaves the plan as it is.
  std::function<void(App&, settings::VoicePlan& plan, const settings::Settings& settings)> cloud_voice_start;
  // team_glossary: the signed-in account's team glossary text; "" without one.
  std::function<std::string(App&)> team_glossary;
  // stop: ends the account's own thread (the exit).
  std::function<void(App&)> stop;

  // service_address: service_base_url over `env`, none without the hook.
  std::optional<std::string> service_address(const base::EnvLookup& env) const {
    return service_base_url ? service_base_url(env) : std::nullopt;
  }
};

}  // namespace tavro::app::core
