// The updater's installing step: a downloaded release of the program is its Debian package, installed with the
// administrator's permission asked through the desktop's usual prompt, as `pkexec /usr/bin/apt-get install -y
// <package>`. A refusal at the prompt, a failed installation, or a file that is no package, is the install
// failure "other"; the page command `update_install` answers the failure's code.
//
//   auto installed = update_package_install(downloaded, *programs);
//   if (!installed) return update_failure_code(installed.error().failure);   // "other"
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/programs.h"

namespace tavro::app::os {

// UpdateFailure: the kinds of a failed update install, as the pages name them: the download does not match its
// signature, the download failed, anything else.
enum class UpdateFailure { Verify, Download, Other };

// update_failure_code: "verify", "download" or "other".
std::string_view update_failure_code(UpdateFailure failure);

struct UpdateInstallError {
  UpdateFailure failure = UpdateFailure::Other;
  std::string text;  // a fixed lower-case sentence, for the error stream
};

// The program that asks for the administrator, and the package tool it runs.
inline constexpr std::string_view kAdminPrompt = "pkexec";
inline constexpr std::string_view kPackageTool = "/usr/bin/apt-get";

// update_package_install: installs the package file at `package` (an absolute path ending ".deb") and waits until
// the installation ends. Every failure is UpdateFailure::Other, with the text:
//   "the update is not a package file"                     a relative path, or a name not ending ".deb"
//   "the administrator's prompt is not installed"          no pkexec
//   "the administrator's permission was not given"         the prompt was dismissed or refused (pkexec 126, 127)
//   "the installation was stopped"                         ended by a signal
//   "the package tool could not install the update (exit code N)"   any other exit code N
//   the error of starting or waiting for pkexec
[[nodiscard]] std::expected<void, UpdateInstallError> update_package_install(const std::filesystem::path& package,
                                                                             platform::Programs& programs);

}  // namespace tavro::app::os
