/*
 * Both steps test their hook before the call, because calling an empty std::function throws.
 */
#include "core/account_steps.h"

#include "core/app.h"

namespace tavro::app::core {

std::string team_glossary(App& app) {
  const auto& hook = app.account_hooks().team_glossary;
  return hook ? hook(app) : std::string();
}

void account_stop(App& app) {
  if (const auto& hook = app.account_hooks().stop) hook(app);
}

}  // namespace tavro::app::core
