// How a download writes its part files: the file system, or in tests a writer that fails as a full or
// read-only disk does. Everything else a run does to files goes to the file system directly.
//
//   auto writer = tavro::models::system_part_files().open(part, tavro::models::PartOpen::Append);
//   if (!writer) return tavro::models::io_error(part, writer.error());
//   if (auto failed = (*writer)->write(bytes)) return tavro::models::io_error(part, failed);
#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <system_error>

namespace tavro::models {

// PartWriter: one part file open for writing; closed when the writer goes.
class PartWriter {
 public:
  virtual ~PartWriter() = default;
  // write: writes all of `bytes` at the end of the file; the system's error when that fails (ENOSPC, EROFS,
  // EIO, ...), an empty error code on success.
  virtual std::error_code write(std::span<const char> bytes) = 0;
};

// PartOpen: how a part file is opened: emptied first (a whole body from its start) or added to (a range).
enum class PartOpen { Truncate, Append };

// PartFiles: opens part files; created if missing in both modes.
class PartFiles {
 public:
  virtual ~PartFiles() = default;
  virtual std::expected<std::unique_ptr<PartWriter>, std::error_code> open(const std::filesystem::path& part,
                                                                           PartOpen how) = 0;
};

// system_part_files: part files on the file system (lives for the whole process; any thread may use it).
PartFiles& system_part_files();

}  // namespace tavro::models
