// File facts the loaders judge model folders by; a failure to look counts as absence.
#pragma once

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace tavro::asr::internal {

// regular_file_exists: whether `path` is a regular file (false when it cannot be looked at).
inline bool regular_file_exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// file_size_or_zero: the size of the file at `path`, 0 when it cannot be read.
inline std::uint64_t file_size_or_zero(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : static_cast<std::uint64_t>(size);
}

}  // namespace tavro::asr::internal
