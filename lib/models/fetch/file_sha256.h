// The digest of a file, read in 1 MiB chunks so that files of any size (above 4 GiB occur) are hashed without
// being held in memory, with a cancel flag tested before every chunk and a progress function: its SHA-256, or
// the git blob id a repository gives a small file kept in git (SHA-1 over "blob {size}\0" and the bytes).
//
//   auto digest = tavro::models::file_sha256(path, cancel, [&](std::uint64_t hashed, bool finished) { ... });
//   if (digest && *digest == file.sha256) ...
//   auto blob = tavro::models::file_digest(path, DigestKind::GitBlob, cancel);   // 40 hex digits
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/stop_flag.h"
#include "models/fetch/fetch_error.h"

namespace tavro::models {

// kHashChunk: the bytes read per step of hashing and of a download's body loop.
inline constexpr std::size_t kHashChunk = std::size_t{1} << 20;

// HashProgress: (bytes hashed so far, finished), called after every chunk and once more at the end with
// finished true.
using HashProgress = std::function<void(std::uint64_t hashed, bool finished)>;

// file_sha256: the file's digest as 64 lower-case hexadecimal digits. The cancel flag is tested before every
// chunk. Fails with Cancelled, or Io with `path` and the system's error when the file cannot be opened or read
// (a folder included). The file is closed on every path. `progress` may be empty.
[[nodiscard]] FetchResult<std::string> file_sha256(const std::filesystem::path& path, const base::StopFlag& cancel,
                                                   const HashProgress& progress = nullptr);

// DigestKind: how a file's digest is made: its SHA-256 (64 hex digits), or its git blob id (40 hex digits).
enum class DigestKind : std::uint8_t { Sha256, GitBlob };

// file_digest: the file's digest of `kind` in lower-case hexadecimal, as file_sha256 reads it. The git blob id
// hashes the header "blob {size}\0" with the size the open file has, then the bytes.
[[nodiscard]] FetchResult<std::string> file_digest(const std::filesystem::path& path, DigestKind kind,
                                                   const base::StopFlag& cancel,
                                                   const HashProgress& progress = nullptr);

// bytes_digest: the digest of `kind` of bytes in memory (a small file), as file_digest gives it.
std::string bytes_digest(std::string_view bytes, DigestKind kind);

// kReportEvery: bytes between two progress reports of one file while it is hashed or downloaded (8 MiB).
inline constexpr std::uint64_t kReportEvery = std::uint64_t{8} << 20;

// ReportThrottle: whether a position in one file is worth a report: the first position at least kReportEvery
// past the last reported one, any position before it (a restart), and the end. Starts at position 0.
class ReportThrottle {
 public:
  // due: true when a report should go out for `position` (and remembers it as the last report).
  bool due(std::uint64_t position, bool finished = false);

 private:
  std::uint64_t last_ = 0;
};

}  // namespace tavro::models
