#include "account/account_hooks.h"

#include "account/account_state.h"
#include "account/cloud_voice_access.h"
#include "account/service_address.h"

namespace tavro::app::account {

core::AccountHooks program_account_hooks() {
  return {.state_load = [](core::App& app) { return account_state_new(app); },
          .service_base_url = [](const base::EnvLookup& env) { return service_base_url(env); },
          .cloud_voice_start = cloud_voice_start};
}

}  // namespace tavro::app::account
