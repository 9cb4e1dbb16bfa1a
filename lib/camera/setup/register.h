// Setting the camera up: the helper tavro-camera-setup run as root through pkexec with the one word
// "register", after the administrator's approval. The command line is fixed: the helper's absolute path and
// the word; nothing from outside steers it. pkexec runs the helper from the program's folder, so a helper (or
// a folder above it) that another user can change is never run.
//
//   auto failed = camera_set_up_run(camera_source_path("/proc/self/exe"), {.clock = clock});
//   if (failed) show(*failed);            // "cancelled", "tavro-camera-setup exit code 5", ...
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"

namespace tavro::camera {

// kHelperLimit: how long the approval and the helper may take together.
inline constexpr std::chrono::milliseconds kHelperLimit{120'000};
// kApprovalDismissed: pkexec's exit code when the user dismissed the prompt (or was not authorised).
inline constexpr int kApprovalDismissed = 126;

// The answers besides the helper's own exit code.
inline constexpr std::string_view kSetUpCancelled = "cancelled";
inline constexpr std::string_view kHelperMissing = "missing";
inline constexpr std::string_view kHelperNotStarted = "tavro-camera-setup did not start";
inline constexpr std::string_view kHelperNotFinished = "tavro-camera-setup did not finish";
inline constexpr std::string_view kHelperExitCode = "tavro-camera-setup exit code ";
inline constexpr std::string_view kHelperChangeable = "the camera helper can be changed by other users";

// HelperRunner: how the helper is run; tests name another program in pkexec's place.
struct HelperRunner {
  base::Clock& clock;
  std::string pkexec = "pkexec";  // found on PATH
  std::chrono::milliseconds limit = kHelperLimit;
};

// helper_changeable_by_others: whether someone other than root and this user could replace `helper`: the
// file or a folder above it is owned by another user, or writable by group or others (a sticky folder, such
// as /tmp, only lets owners replace their own entries and counts as safe).
bool helper_changeable_by_others(const std::filesystem::path& helper);

// helper_run: `runner.pkexec` with `helper` and "register", waited for on the runner's clock up to its limit;
// none when it ended with code 0, else the failure's text. A helper still running at the limit is left to
// itself: it runs as root and cannot be ended from here.
std::optional<std::string> helper_run(const std::filesystem::path& helper, const HelperRunner& runner);

// camera_set_up_run: registers the camera through the helper: "missing" without one, kHelperChangeable for a
// helper others could replace (nothing is started then), else helper_run's answer.
std::optional<std::string> camera_set_up_run(const std::optional<std::filesystem::path>& helper,
                                             const HelperRunner& runner);

}  // namespace tavro::camera
