// The small service the account state and the phones server's stores share: writing a file so that a reader
// never sees it half written. (The clock as whole Unix seconds is the base library's base::wall_seconds.)
//
//   if (auto written = tavro::account::write_atomically(folder / "account.json", text); !written) ...
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "base/error.h"

namespace tavro::account {

// write_atomically: creates the missing folders above `path`, then base::write_file_atomic: "<name>.tmp"
// beside the target, flushed, renamed over it; `mode` as write_file_atomic's (none: 0644 for a new file, a
// replaced file keeps its permissions). Fails with the first failure (Io). A failed write or rename removes its
// ".tmp" rather than leaving it for the next write to overwrite: a failure leaves the old file (or none) and
// nothing beside it. Writes of one path are serialised by the caller.
[[nodiscard]] Result<void> write_atomically(const std::filesystem::path& path, std::string_view bytes,
                                            std::optional<std::filesystem::perms> mode = std::nullopt);

}  // namespace tavro::account
