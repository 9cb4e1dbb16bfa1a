// The updater: asks the update service whether a newer release exists, downloads its package into the cache
// folder, checks the package's minisign signature against the program's key and only then installs it, after
// the program's clean-up (the hook before the install). Nothing downloaded runs before its signature holds, and
// nothing from the manifest reaches a command line but the downloaded file's own path.
//
//   Updater updater{.endpoints = {"https://updates.example/latest.json?v={{current_version}}"}, .key = key, ...};
//   auto release = updater_check(updater);                    // newer only
//   if (release && *release) auto installed = updater_install(updater, **release);
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "cloud/http_agent.h"
#include "core/semantic_version.h"
#include "os/update/minisign.h"
#include "os/update/release_manifest.h"
#include "os/update_package.h"
#include "platform/programs.h"

namespace tavro::app::os {

// kVersionPlaceholder: the part of an endpoint the running version replaces.
inline constexpr std::string_view kVersionPlaceholder = "{{current_version}}";
// kPackageMost: the largest package downloaded; a larger one fails the download.
inline constexpr std::size_t kPackageMost = std::size_t{512} << 20;

// Updater: what the updater needs; `before_install` runs just before the package is installed.
struct Updater {
  std::vector<std::string> endpoints;
  MinisignKey key;
  core::SemanticVersion current;
  std::string current_text;
  std::filesystem::path cache;  // the downloads' folder
  cloud::HttpAgent agent;
  platform::Programs* programs = nullptr;
  std::function<void()> before_install;
  std::size_t package_most = kPackageMost;
};

// endpoint_address: `endpoint` with every kVersionPlaceholder replaced by `version`.
std::string endpoint_address(std::string_view endpoint, std::string_view version);

// updater_check: the release of the first endpoint that answers with a manifest (the next is asked after a
// failure), when it is newer than the running version; none when it is not. Fails with the last endpoint's
// failure: the connection's text, "the update service answered HTTP {status}", a manifest's InvalidInput, or
// "no update address is configured" without endpoints.
[[nodiscard]] Result<std::optional<UpdateRelease>> updater_check(const Updater& updater);

// updater_download: the release's package in the cache folder, its signature checked. Fails with Download (the
// transfer, a status other than 200, a package larger than package_most, the file not written) or Verify (the
// signature not minisign's, another key, a changed package or trusted comment); a refused file is deleted.
[[nodiscard]] std::expected<std::filesystem::path, UpdateInstallError> updater_download(const Updater& updater,
                                                                                        const UpdateRelease& release);

// updater_install: updater_download, then before_install, then the package installed (update_package_install
// over `programs`). Fails as those do; nothing is installed and the hook does not run when the download or its
// check fails.
[[nodiscard]] std::expected<void, UpdateInstallError> updater_install(const Updater& updater,
                                                                      const UpdateRelease& release);

}  // namespace tavro::app::os
