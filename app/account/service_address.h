// The two addresses of the maker's service: the account service (TAVRO_ACCOUNT_SERVER) and its web site for a
// browser sign-in (TAVRO_SITE_URL). Each is read from the environment every time it is asked for; the built-in
// defaults are build settings (TAVRO_ACCOUNT_SERVER_DEFAULT, TAVRO_SITE_URL_DEFAULT), empty unless the build
// gives them, so that without the variable the service is not configured.
//
//   if (auto address = service_base_url(app.env())) client = account_client_new(*address, ...);
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/files.h"

namespace tavro::app::account {

inline constexpr std::string_view kAccountServerVariable = "TAVRO_ACCOUNT_SERVER";
inline constexpr std::string_view kSiteUrlVariable = "TAVRO_SITE_URL";

// address_from: `value` when it is set and valid UTF-8, else `fallback`; every trailing "/" removed; then the
// text when it begins with exactly "https://" and none otherwise (also when empty). A variable set to "",
// "/", "http://..." or "HTTPS://..." switches the address off; it never falls back to the default.
std::optional<std::string> address_from(const std::optional<std::string>& value, std::string_view fallback);

// service_base_url: the account service's address from `env`.
std::optional<std::string> service_base_url(const base::EnvLookup& env);
// site_url: the web site's address from `env`.
std::optional<std::string> site_url(const base::EnvLookup& env);

}  // namespace tavro::app::account
