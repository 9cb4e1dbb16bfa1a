// The update service's settings as the maker's build gives them: the update host and the Base64 of the public
// key the updates are checked with are build settings (TAVRO_UPDATE_HOST, TAVRO_UPDATE_PUBLIC_KEY), empty
// unless the maker sets them, so that no key is written into the sources.
//
//   context.updates = update_settings_of(TAVRO_UPDATE_HOST, TAVRO_UPDATE_PUBLIC_KEY);
#pragma once

#include <string_view>

#include "core/app_context.h"

namespace tavro::app::core {

// update_settings_of: the endpoint update_endpoint(`host`) and the key `public_key`, each trimmed; a blank
// one is none (no update host, or no key: the updater is then not configured).
UpdateSettings update_settings_of(std::string_view host, std::string_view public_key);

}  // namespace tavro::app::core
