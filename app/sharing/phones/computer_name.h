// computer_name: the name by which this computer presents itself to the phones and to other computers on
// the phones' page and in the hello answer: its name and, in brackets, the address it serves on.
//
//   computer_name(app.env(), "192.168.1.20:51234");   // "OFFICE-PC (192.168.1.20)"
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/files.h"

namespace tavro::app::sharing {

// The most characters of the name kept.
inline constexpr std::size_t kComputerNameCharacters = 40;

// printable_prefix: the first `n` characters of `text` that are not control characters (U+0000 to U+001F,
// U+007F to U+009F), the others skipped; invalid UTF-8 reads as U+FFFD.
std::string printable_prefix(std::string_view text, std::size_t n);

// computer_name: "{name} ({host})", the host being `address` up to its first ":", or the host alone when the
// name is empty. The name is the first of COMPUTERNAME, HOSTNAME (from `env`) and `system_name` that is set
// and valid UTF-8, cut to its printable prefix of kComputerNameCharacters and trimmed of white space.
std::string computer_name(const base::EnvLookup& env, const std::optional<std::string>& system_name,
                          std::string_view address);

// computer_name: the same with the system's host name (gethostname) standing in last, as the name Windows
// always sets.
std::string computer_name(const base::EnvLookup& env, std::string_view address);

}  // namespace tavro::app::sharing
