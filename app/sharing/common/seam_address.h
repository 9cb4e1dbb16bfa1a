// The address seam of the sharing servers: with the test seams compiled in, TAVRO_TEST_SHARING_ADDRESS names
// the address both servers choose and bind, though it is not private (the page tests share on 127.0.0.1).
// Other builds have no seam: they bind one private address.
//
//   const std::optional<platform::Ipv4> seam = seam_address(app);
#pragma once

#include <optional>

#include "platform/network.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::sharing {

// seam_address: the seam's address, or none (always none without TAVRO_TEST_SEAMS or when it does not parse).
std::optional<platform::Ipv4> seam_address(const core::App& app);

}  // namespace tavro::app::sharing
