/*
 * Keeps the records of in-process translation, with a separate mutex each for the opener, the
 * status, the abandoned workers and the marker, so a caller waiting on one never holds up another.
 * Opener, status and marker path are write-once: the first value stays. A lookup turns an overdue
 * abandoned worker into a recorded status, and that status then outranks the opener unless the
 * caller forces it. The marker check of the start-up has to come before the first use of the
 * model, or it would find this run's own file and record a crash.
 */
#include "translate/in_process/in_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace tavro::translate {

namespace {

// The marker only has to outlive a crash of this process, not of the machine: a plain create will do, and
// the request path should not wait for a disk flush.
void marker_write(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) ::close(fd);
}

void marker_delete(const std::filesystem::path& path) {
  // The overload with an error code does not throw on a failed delete; marker_leave gets here from
  // the destructor of InProcessMarkerUse, where an escaping exception would end the program.
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace

InProcessRuntime::InProcessRuntime(base::Clock& clock) : clock_(clock) {}

void InProcessRuntime::opener_install(InProcessOpener opener) {
  if (!opener) return;
  std::lock_guard lock(opener_mutex_);
  if (!opener_) opener_ = std::move(opener);
}

std::optional<InProcessOpener> InProcessRuntime::opener() const {
  std::lock_guard lock(opener_mutex_);
  // Hands out a copy, so the caller runs a long model load without holding the lock.
  return opener_;
}

OpenerLookup InProcessRuntime::opener_get(bool forced) {
  if (!forced) {
    bool overdue = false;
    {
      // The inner scope releases this lock before status_set takes its own, so the two are never
      // held together.
      std::lock_guard lock(abandoned_mutex_);
      // Finished workers go first: one abandoned at 0 s that ended at 5 s records nothing when the
      // lookup comes at 10 s.
      prune_locked();
      const base::SteadyTime now = clock_.now();
      overdue = std::any_of(abandoned_.begin(), abandoned_.end(), [&](const AbandonedWorker& worker) {
        // The limit itself counts as overdue: abandoned at 10 s, a worker still running passes at
        // 12.9 s and is reported at 13 s.
        return now - worker.abandoned_at >= kAbandonedWorkerLimit;
      });
    }
    if (overdue) status_set(EngineStatus::StoppedAnswering);
    // Reads the status back instead of assuming StoppedAnswering, because an earlier status may
    // have kept its place.
    if (auto recorded = status()) return {.opener = std::nullopt, .recorded = recorded};
  }
  return {.opener = opener(), .recorded = std::nullopt};
}

void InProcessRuntime::status_set(EngineStatus status) {
  std::lock_guard lock(status_mutex_);
  if (!status_) status_ = status;
}

std::optional<EngineStatus> InProcessRuntime::status() const {
  std::lock_guard lock(status_mutex_);
  return status_;
}

void InProcessRuntime::worker_abandoned(std::shared_ptr<const std::atomic<bool>> finished) {
  std::lock_guard lock(abandoned_mutex_);
  abandoned_.push_back({clock_.now(), std::move(finished)});
}

std::size_t InProcessRuntime::abandoned_workers() {
  std::lock_guard lock(abandoned_mutex_);
  prune_locked();
  return abandoned_.size();
}

void InProcessRuntime::prune_locked() {
  std::erase_if(abandoned_, [](const AbandonedWorker& worker) { return worker.finished->load(); });
}

void InProcessRuntime::marker_path_set(std::filesystem::path path) {
  std::lock_guard lock(marker_mutex_);
  if (!marker_path_) marker_path_ = std::move(path);
}

bool InProcessRuntime::marker_start(const std::filesystem::path& path) {
  std::error_code error;
  // Looks at the entry itself without following a link, so a dangling symbolic link also counts as
  // found.
  const bool found = std::filesystem::exists(std::filesystem::symlink_status(path, error));
  if (found) {
    status_set(EngineStatus::CrashedLastTime);
    marker_delete(path);
  }
  marker_path_set(path);
  return found;
}

void InProcessRuntime::marker_enter() {
  std::lock_guard lock(marker_mutex_);
  if (marker_path_) {
    std::error_code error;
    const bool there = std::filesystem::exists(*marker_path_, error);
    // The first use writes even over an existing file; a later one writes only if the file has
    // vanished meanwhile.
    if (marker_uses_ == 0 || !there) marker_write(*marker_path_);
  }
  ++marker_uses_;
}

void InProcessRuntime::marker_leave() {
  std::lock_guard lock(marker_mutex_);
  const std::uint64_t before = marker_uses_;
  if (marker_uses_ > 0) --marker_uses_;
  // Going from 2 uses to 1 keeps the file. Both 1 and 0 delete it, so an unmatched leave still
  // clears the marker.
  if (before <= 1 && marker_path_) marker_delete(*marker_path_);
}

std::uint64_t InProcessRuntime::marker_uses() const {
  std::lock_guard lock(marker_mutex_);
  return marker_uses_;
}

InProcessRuntime& in_process_runtime() {
  static InProcessRuntime* runtime = new InProcessRuntime;  // never destroyed: workers may outlive exit
  return *runtime;
}

void in_process_opener_install(InProcessOpener opener) { in_process_runtime().opener_install(std::move(opener)); }

bool in_process_marker_start(const std::filesystem::path& path) { return in_process_runtime().marker_start(path); }

std::size_t in_process_workers_close_within(base::Duration limit) {
  return in_process_runtime().workers_close_within(limit);
}

}  // namespace tavro::translate
