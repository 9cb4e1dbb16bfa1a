/*
 * Turns an environment variable or a built-in default into a usable https address, or into none.
 * Both public lookups pass through address_from, so they share its rules.
 */
#include "account/service_address.h"

#include "base/text.h"

#ifndef TAVRO_ACCOUNT_SERVER_DEFAULT
#define TAVRO_ACCOUNT_SERVER_DEFAULT ""
#endif
#ifndef TAVRO_SITE_URL_DEFAULT
#define TAVRO_SITE_URL_DEFAULT ""
#endif

namespace tavro::app::account {

std::optional<std::string> address_from(const std::optional<std::string>& value, std::string_view fallback) {
  std::string_view address = value && base::is_valid_utf8(*value) ? std::string_view(*value) : fallback;
  while (!address.empty() && address.back() == '/') address.remove_suffix(1);
  if (address.empty() || !address.starts_with("https://")) return std::nullopt;
  return std::string(address);
}

std::optional<std::string> service_base_url(const base::EnvLookup& env) {
  return address_from(env ? env(kAccountServerVariable) : std::nullopt, TAVRO_ACCOUNT_SERVER_DEFAULT);
}

std::optional<std::string> site_url(const base::EnvLookup& env) {
  return address_from(env ? env(kSiteUrlVariable) : std::nullopt, TAVRO_SITE_URL_DEFAULT);
}

}  // namespace tavro::app::account
