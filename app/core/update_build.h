// The update service's settings as the maker's build gives them: the update host and the Base64 of the public
// key the updates are checked with are build settings (TAVRO_UPDATE_HOST, TAVRO_UPDATE_PUBLIC_KEY), empty
// unless the maker sets them, so that no key is written into the sources.
//
//   context.updates = update_settings_of(TAVRO_UPDATE_HOST, TAVRO_UPDATE_PUBLIC_KEY);
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/files.h"

namespace tavro::app::core {

// UpdateSettings: where the update service looks and the key it checks signatures with; both the maker's build
// settings (update_settings_of).
struct UpdateSettings {
  std::optional<std::string> endpoint;    // update_endpoint(host); none: no update host in this build
  std::optional<std::string> public_key;  // the Base64 of the maker's two-line public-key file; none: no key
};

// update_endpoint: "https://{host}/latest.json?v={{current_version}}"; the service puts the running version in
// place of "{{current_version}}" when it checks.
std::string update_endpoint(std::string_view host);

// kUpdateEndpointVariable: one manifest address that replaces the built-in endpoint.
inline constexpr std::string_view kUpdateEndpointVariable = "TAVRO_UPDATE_ENDPOINT";

// updater_configured: whether updates can work: a key that is not blank, and the built-in endpoint or the
// variable kUpdateEndpointVariable present in `env` with any value (even empty or not UTF-8: the check then
// fails at reading the address, which tells the user why).
bool updater_configured(const UpdateSettings& updates, const base::EnvLookup& env);

// update_settings_of: the endpoint update_endpoint(`host`) and the key `public_key`, each trimmed; a blank
// one is none (no update host, or no key: the updater is then not configured).
UpdateSettings update_settings_of(std::string_view host, std::string_view public_key);

}  // namespace tavro::app::core
