// The Linux stand-in for the system's data protection: AES-256-GCM under a 32-byte key in a file of mode 0600,
// made on first use (its folder 0700). A sealed text is the 12-byte nonce, the cipher text and the 16-byte tag.
// Any thread; two processes that make the key at once may each seal with their own, and the later file wins.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/data_protection.h"

namespace tavro::platform {

std::unique_ptr<DataProtection> key_file_protection(std::filesystem::path key_file);

}  // namespace tavro::platform
