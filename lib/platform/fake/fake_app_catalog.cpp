#include "platform/fake/fake_app_catalog.h"

namespace tavro::platform {

void FakeAppCatalog::set(const std::filesystem::path& exe, std::optional<std::string> description,
                         std::optional<std::vector<std::uint8_t>> icon) {
  std::lock_guard lock(mutex_);
  known_[exe] = Known{std::move(description), std::move(icon)};
}

std::optional<std::string> FakeAppCatalog::description(const std::filesystem::path& exe) {
  std::lock_guard lock(mutex_);
  auto it = known_.find(exe);
  return it == known_.end() ? std::nullopt : it->second.description;
}

std::optional<std::vector<std::uint8_t>> FakeAppCatalog::icon_png(const std::filesystem::path& exe) {
  std::lock_guard lock(mutex_);
  auto it = known_.find(exe);
  return it == known_.end() ? std::nullopt : it->second.icon;
}

}  // namespace tavro::platform
