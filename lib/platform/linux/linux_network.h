// The machine's network from getifaddrs and a connected UDP socket. See "platform/network.h".
#pragma once

#include <memory>

#include "platform/network.h"

namespace tavro::platform {

// linux_network: the real network; each call asks the system afresh.
std::unique_ptr<Network> linux_network();

}  // namespace tavro::platform
