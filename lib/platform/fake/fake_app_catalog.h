// Application names and icons for tests: the test sets them per executable path. See
// "platform/app_catalog.h".
//
//   tavro::platform::FakeAppCatalog catalog;
//   catalog.set("/usr/bin/player", "Media Player", std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'});
#pragma once

#include <map>
#include <mutex>

#include "platform/app_catalog.h"

namespace tavro::platform {

// FakeAppCatalog: thread-safe.
class FakeAppCatalog final : public AppCatalog {
 public:
  // set: what the catalog answers for `exe`: its description and icon (each may be nullopt).
  void set(const std::filesystem::path& exe, std::optional<std::string> description,
           std::optional<std::vector<std::uint8_t>> icon = std::nullopt);

  std::optional<std::string> description(const std::filesystem::path& exe) override;
  std::optional<std::vector<std::uint8_t>> icon_png(const std::filesystem::path& exe) override;

 private:
  struct Known {
    std::optional<std::string> description;
    std::optional<std::vector<std::uint8_t>> icon;
  };
  std::mutex mutex_;
  std::map<std::filesystem::path, Known> known_;
};

}  // namespace tavro::platform
