/*
 * Answers process queries from a list the test sets, whose order matters because a later entry
 * hides an earlier one of the same pid in find.
 */
#include "platform/fake/fake_processes.h"

#include <algorithm>
#include <utility>

namespace tavro::platform {

void FakeProcesses::set(std::vector<ProcessInfo> processes) {
  std::lock_guard lock(mutex_);
  processes_ = std::move(processes);
}

void FakeProcesses::add(ProcessInfo process) {
  std::lock_guard lock(mutex_);
  processes_.push_back(std::move(process));
}

void FakeProcesses::remove(std::uint32_t pid) {
  std::lock_guard lock(mutex_);
  std::erase_if(processes_, [pid](const ProcessInfo& p) { return p.pid == pid; });
}

void FakeProcesses::fail_snapshot(std::optional<Error> error) {
  std::lock_guard lock(mutex_);
  snapshot_error_ = std::move(error);
}

Result<std::vector<ProcessInfo>> FakeProcesses::snapshot() {
  std::lock_guard lock(mutex_);
  // Only snapshot fails by script; find and image_path keep answering from the list.
  if (snapshot_error_) return std::unexpected(*snapshot_error_);
  return processes_;
}

std::optional<ProcessInfo> FakeProcesses::find(std::uint32_t pid) {
  std::lock_guard lock(mutex_);
  // Searches from the back: with pid 7 added twice, the entry added last is found.
  auto it = std::find_if(processes_.rbegin(), processes_.rend(), [pid](const ProcessInfo& p) { return p.pid == pid; });
  if (it == processes_.rend()) return std::nullopt;
  return *it;
}

std::optional<std::filesystem::path> FakeProcesses::image_path(std::uint32_t pid) {
  // find takes the lock, so this method must not hold it as well.
  auto info = find(pid);
  if (!info || info->exe_path.empty()) return std::nullopt;
  return info->exe_path;
}

}  // namespace tavro::platform
