#include "os/update_package.h"

namespace tavro::app::os {
namespace {

// pkexec's own exit codes: the user dismissed the prompt (126), or was not allowed (127).
constexpr int kPromptDismissed = 126;
constexpr int kNotAuthorised = 127;

std::unexpected<UpdateInstallError> other(std::string text) {
  return std::unexpected(UpdateInstallError{.failure = UpdateFailure::Other, .text = std::move(text)});
}

}  // namespace

std::string_view update_failure_code(UpdateFailure failure) {
  switch (failure) {
    case UpdateFailure::Verify: return "verify";
    case UpdateFailure::Download: return "download";
    case UpdateFailure::Other: break;
  }
  return "other";
}

std::expected<void, UpdateInstallError> update_package_install(const std::filesystem::path& package,
                                                               platform::Programs& programs) {
  if (!package.is_absolute() || package.extension() != ".deb" || package.stem().empty()) {
    return other("the update is not a package file");
  }
  const auto status = programs.run(
      {.program = std::string(kAdminPrompt), .args = {std::string(kPackageTool), "install", "-y", package.string()}});
  if (!status) {
    if (status.error().kind == ErrorKind::NotFound) return other("the administrator's prompt is not installed");
    return other(status.error().message);
  }
  if (status->success()) return {};
  if (status->signal) return other("the installation was stopped");
  if (status->code == kPromptDismissed || status->code == kNotAuthorised) {
    return other("the administrator's permission was not given");
  }
  return other("the package tool could not install the update (exit code " + std::to_string(*status->code) + ")");
}

}  // namespace tavro::app::os
