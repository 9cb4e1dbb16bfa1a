// What the desktop knows about installed applications: the name it shows for an executable and that
// application's icon. See "platform/processes.h" for how the platform layer is arranged; the Linux
// implementation (.desktop files and icon themes) is in "platform/linux/desktop_catalog.h", the fake in
// "platform/fake/fake_app_catalog.h".
//
//   std::unique_ptr<tavro::platform::AppCatalog> catalog = tavro::platform::desktop_catalog();
//   auto name = catalog->description("/usr/lib/firefox-esr/firefox-esr");   // "Firefox ESR"
//   auto png = catalog->icon_png("/usr/lib/firefox-esr/firefox-esr");       // PNG file bytes, or nullopt
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavro::platform {

// Icon limits: an icon wider or taller than kMaxIconSide pixels, or a file above kMaxIconBytes, is no icon.
inline constexpr std::uint32_t kMaxIconSide = 256;
inline constexpr std::size_t kMaxIconBytes = 1 << 20;

// AppCatalog: thread-safe; every call looks afresh (nothing is cached between calls).
class AppCatalog {
 public:
  virtual ~AppCatalog() = default;

  // description: the name the desktop shows for the application whose executable is `exe` (a full path);
  // nullopt when no application entry names it. Never fails.
  virtual std::optional<std::string> description(const std::filesystem::path& exe) = 0;

  // icon_png: the bytes of a PNG file (of 1 to kMaxIconSide pixels each way) showing that application;
  // nullopt when it has none, or none in PNG. Never fails.
  virtual std::optional<std::vector<std::uint8_t>> icon_png(const std::filesystem::path& exe) = 0;
};

}  // namespace tavro::platform
