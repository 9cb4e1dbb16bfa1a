#include "models/space.h"

#include <limits>
#include <system_error>
#include <utility>

#include "models/installed.h"

namespace tavro::models {
namespace fs = std::filesystem;
namespace {

// Sums saturate: a catalogue's sizes are 64-bit, and a wrapped total would promise space that is not there.
std::uint64_t add(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::uint64_t thrice(std::uint64_t size) { return add(add(size, size), size); }

}  // namespace

std::uint64_t component_size(const Component& component) {
  std::uint64_t total = 0;
  for (const ComponentFile& file : component.files) total = add(total, file.size);
  return total;
}

std::uint64_t space_needed(const Component& component) {
  if (component.unpack) return thrice(component_size(component));
  std::uint64_t total = 0;
  for (const ComponentFile& file : component.files) total = add(total, file.unpacks_to ? thrice(file.size) : file.size);
  return total;
}

std::uint64_t space_to_install(std::span<const Component* const> components, const fs::path& models_dir) {
  std::uint64_t total = 0;
  for (const Component* component : components) {
    if (component != nullptr && !installed_path(*component, models_dir)) total = add(total, space_needed(*component));
  }
  return total;
}

std::optional<std::uint64_t> free_space_at(const fs::path& path) {
  fs::path at = path;
  for (;;) {
    if (at.empty()) return std::nullopt;
    std::error_code missing;
    if (fs::exists(fs::status(at, missing)) && !missing) break;
    fs::path parent = at.parent_path();
    if (parent == at) return std::nullopt;
    at = std::move(parent);
  }
  std::error_code error;
  const fs::space_info space = fs::space(at, error);
  if (error) return std::nullopt;
  return space.available;
}

}  // namespace tavro::models
