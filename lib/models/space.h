// How many bytes components take, how much disk an install needs, and how much a drive has free. Every sum
// stops at 2^64 - 1 rather than wrap round to a figure that promises space that is not there.
//
//   std::uint64_t download = tavro::models::component_size(component);
//   std::uint64_t needed = tavro::models::space_to_install(wanted, models_dir);
//   std::optional<std::uint64_t> free = tavro::models::free_space_at(models_dir);   // nullopt: unknown
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "models/catalogue.h"

namespace tavro::models {

// component_size: the sum of the component's file sizes: what its download takes.
std::uint64_t component_size(const Component& component);

// space_needed: the disk the component needs while it is installed: three times component_size for an
// unpacked component (the archives beside what they unpack to), else the sum of its file sizes with each
// file that has `unpacks_to` counted three times.
std::uint64_t space_needed(const Component& component);

// space_to_install: the sum of space_needed over the listed components that installed_path
// ("models/installed.h") reports as not installed in `models_dir`; installed ones add nothing. Blocks on the
// file system.
std::uint64_t space_to_install(std::span<const Component* const> components, const std::filesystem::path& models_dir);

// free_space_at: the bytes available to this user on the file system that holds `path`, or nullopt. A path
// that does not exist yet is answered for its nearest existing parent (a models folder not made yet); when
// no part of the path exists (a relative path whose first folder is missing, the empty path) or the query
// of that file system fails, nullopt, with no further walk up.
std::optional<std::uint64_t> free_space_at(const std::filesystem::path& path);

}  // namespace tavro::models
