// For tests: archives made at test time, in memory, with libarchive's writer: plain files with their modes,
// folders, symbolic and hard links, and any name at all (absolute, with "..").
//
//   std::string zip = tavro::models::testing::archive_bytes(tavro::models::ArchiveKind::Zip,
//       {{.name = "bin/llama-server", .data = "#!/bin/sh\necho hi\n", .mode = 0755}});
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/unpack/unpack.h"

namespace tavro::models::testing {

struct ArchiveEntry {
  std::string name;
  std::string data;                      // a file's content
  int mode = 0644;                       // permission bits (set-id and sticky bits included)
  bool folder = false;                   // a folder entry
  std::optional<std::string> symlink;    // a symbolic link to this target
  std::optional<std::string> hardlink;   // a hard link to this entry name
  std::optional<std::int64_t> modified;  // seconds since 1970
};

// archive_bytes: the archive of `entries`, in order (a zip, or a gzip-compressed pax tar).
std::string archive_bytes(ArchiveKind kind, const std::vector<ArchiveEntry>& entries);

}  // namespace tavro::models::testing
