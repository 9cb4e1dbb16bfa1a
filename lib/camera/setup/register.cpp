#include "camera/setup/register.h"

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>
#include <utility>

#include "base/child.h"
#include "base/thread.h"

namespace tavro::camera {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Whether the entry at `path` (not followed when it is a link) could be replaced by someone else.
bool open_to_others(const fs::path& path, bool folder) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return true;
  if (info.st_uid != 0 && info.st_uid != ::getuid()) return true;
  const bool writable = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  if (!writable) return false;
  // In a sticky folder only an entry's owner may rename or remove it.
  return !(folder && (info.st_mode & S_ISVTX));
}

// Leaves a child that is still running to itself: a thread reaps it whenever it ends, and nothing kills it.
void leave_running(base::Child child) {
  auto shared = std::make_shared<base::Child>(std::move(child));
  auto reaper = base::spawn_thread({.name = "tavro-helper-wait"}, [shared] { (void)shared->wait(); });
  if (reaper) {
    reaper->detach();
    return;
  }
  // Without a thread the child would be killed when dropped: keep it for the rest of the run instead.
  static std::vector<std::shared_ptr<base::Child>> kept;
  kept.push_back(std::move(shared));
}

}  // namespace

bool helper_changeable_by_others(const fs::path& helper) {
  std::error_code error;
  const fs::path absolute = fs::absolute(helper, error);
  if (error) return true;
  if (open_to_others(absolute, false)) return true;
  for (fs::path folder = absolute.parent_path();; folder = folder.parent_path()) {
    if (open_to_others(folder, true)) return true;
    if (folder == folder.root_path()) return false;
  }
}

std::optional<std::string> helper_run(const fs::path& helper, const HelperRunner& runner) {
  base::ChildOptions options;
  options.program = runner.pkexec;
  options.args = {helper.string(), "register"};
  auto child = base::start_child(options);
  if (!child) return std::string(kHelperNotStarted);
  const base::SteadyTime deadline = base::deadline_after(runner.clock.now(), runner.limit);
  while (true) {
    const auto status = child->try_wait();
    if (!status) return std::string(kHelperNotFinished);
    if (*status) {
      if (!(*status)->code) return std::string(kHelperNotFinished);  // ended by a signal
      const int code = *(*status)->code;
      if (code == 0) return std::nullopt;
      if (code == kApprovalDismissed) return std::string(kSetUpCancelled);
      return std::string(kHelperExitCode) + std::to_string(code);
    }
    if (runner.clock.now() >= deadline) {
      leave_running(std::move(*child));
      return std::string(kHelperNotFinished);
    }
    runner.clock.sleep_until(std::min(deadline, runner.clock.now() + 100ms));
  }
}

std::optional<std::string> camera_set_up_run(const std::optional<fs::path>& helper, const HelperRunner& runner) {
  if (!helper) return std::string(kHelperMissing);
  if (helper_changeable_by_others(*helper)) return std::string(kHelperChangeable);
  return helper_run(*helper, runner);
}

}  // namespace tavro::camera
