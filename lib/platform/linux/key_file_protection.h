// The Linux stand-in for the system's data protection: AES-256-GCM under a 32-byte key in a file of mode 0600,
// made once on first use (its folder 0700): written in full and flushed under a fresh name, then linked into
// place only if no key is there yet, so two processes that make it at once end with the same key. A sealed
// text is the version byte 1, the 12-byte random nonce, the cipher text and the 16-byte tag. Any thread.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/data_protection.h"

namespace tavro::platform {

std::unique_ptr<DataProtection> key_file_protection(std::filesystem::path key_file);

}  // namespace tavro::platform
