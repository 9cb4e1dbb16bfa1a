#include "account/account_hooks.h"

#include "account/account_state.h"
#include "account/cloud_access.h"
#include "account/service_address.h"
#include "account/team_glossary.h"
#include "base/log.h"
#include "cloud/trust_roots.h"
#include "core/app.h"

namespace tavro::app::account {

core::AccountHooks program_account_hooks() {
  return {.state_load =
              [](core::App& app) {
                // The roots every connection of the program trusts: the built-in ones and SSL_CERT_FILE's.
                auto roots = cloud::trust_roots_with_cert_file(cloud::TrustRoots::built_in(), app.env());
                if (!roots) base::log_line("account", roots.error().message);
                return account_state_new(app, {.roots = roots ? *roots : cloud::TrustRoots::built_in()});
              },
          .service_base_url = [](const base::EnvLookup& env) { return service_base_url(env); },
          .cloud_access_attach = cloud_access_attach,
          .cloud_voice_start = cloud_voice_start,
          .team_glossary = team_glossary_of,
          .stop =
              [](core::App& app) {
                if (const auto state = account_state_of(app)) state->worker().stop();
              }};
}

}  // namespace tavro::app::account
