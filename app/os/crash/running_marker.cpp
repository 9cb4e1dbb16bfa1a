/*
 * Keeps a small file on disk while a session runs, so that the next start can tell which mode was
 * cut short. running_marker_check reads what an earlier run left, hands the mode to core and
 * remembers the folder. Until it has run, writing and removing touch no file. Each write starts a
 * numbered session, and running_marker_end removes the marker only for the newest one.
 */
#include "os/crash/running_marker.h"

#include <unistd.h>

#include <limits>
#include <memory>
#include <system_error>

#include <nlohmann/json.hpp>

#include "base/files.h"
#include "base/strict_json.h"
#include "core/interrupted.h"
#include "os/crash/own_process.h"
#include "platform/linux/proc_processes.h"

namespace tavro::app::os {
namespace {

// A marker is a few dozen bytes; anything much larger is not one.
constexpr std::size_t kMarkerMaxBytes = 4096;

// A file that is already gone is no error, and a failed removal is ignored.
void remove_quietly(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace

std::string marker_json(const Marker& marker) {
  nlohmann::ordered_json out;
  out["mode"] = marker.mode;
  out["pid"] = marker.pid;
  return out.dump();
}

// Refuses a marker as a whole if a field is missing, repeated or of the wrong type; other keys are
// ignored.
std::optional<Marker> marker_parse(std::string_view text) {
  auto doc = base::parse_strict_json(text);
  if (!doc || !doc->is_object()) return std::nullopt;
  if (base::given_twice(*doc, "mode") || base::given_twice(*doc, "pid")) return std::nullopt;
  const auto mode = doc->find("mode");
  const auto pid = doc->find("pid");
  if (mode == doc->end() || !mode->is_string()) return std::nullopt;
  if (pid == doc->end() || !pid->is_number_unsigned()) return std::nullopt;
  const auto id = pid->get<std::uint64_t>();
  // Without this check the cast below would wrap: 4294967297 would become process 1.
  if (id > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return Marker{mode->get<std::string>(), static_cast<std::uint32_t>(id)};
}

// A marker is left over if its process no longer runs as this program, or if it bears our own pid,
// which the system may have given out again. The own pid is compared first, since other_running_
// would find this very process running. The marker of another running instance stays and reports
// no mode.
void RunningMarker::running_marker_check(const std::filesystem::path& folder) {
  const std::filesystem::path path = folder / kRunningMarkerFile;
  std::uint8_t found = core::kModeNone;
  if (auto text = base::read_file(path, kMarkerMaxBytes)) {
    const std::optional<Marker> marker = marker_parse(*text);
    if (!marker) {
      remove_quietly(path);
    } else if (marker->pid == own_pid_ || !other_running_(marker->pid)) {
      remove_quietly(path);
      // A mode name that core does not know counts as no interruption, though the marker is
      // already removed.
      found = core::interrupted_mode_index(marker->mode).value_or(core::kModeNone);
    }
  }
  core::interrupted_mode_set(found);
  std::lock_guard hold(folder_lock_);
  // The first folder checked stays the one for writing and removing; a later check of another
  // folder only reads there.
  if (!folder_) folder_ = folder;
}

// Returns a copy made under the lock, so the callers do their file work without holding it.
std::optional<std::filesystem::path> RunningMarker::marker_path() const {
  std::lock_guard hold(folder_lock_);
  if (!folder_) return std::nullopt;
  return *folder_ / kRunningMarkerFile;
}

// The session number is returned even if no folder is known or the write fails, so a caller cannot
// tell from it whether a marker exists.
std::uint64_t RunningMarker::running_marker_write(std::uint8_t mode) {
  core::interrupted_mode_clear();
  const std::uint64_t session = session_.fetch_add(1) + 1;
  if (const auto path = marker_path()) {
    const auto name = core::interrupted_mode_name(mode);
    std::error_code ignored;
    std::filesystem::create_directories(path->parent_path(), ignored);
    // Written whole beside and moved over: a cut write leaves the old marker or the new one.
    (void)base::write_file_atomic(*path, marker_json({std::string(name.value_or("online")), own_pid_}));
  }
  return session;
}

void RunningMarker::running_marker_end(std::uint64_t session) {
  // A late end of session 4 must not remove the marker that session 5 has written since.
  if (session != session_.load()) return;
  if (const auto path = marker_path()) remove_quietly(*path);
}

// Removes the marker whichever session wrote it, and leaves the session count alone.
void RunningMarker::running_marker_remove() {
  if (const auto path = marker_path()) remove_quietly(*path);
}

// Built on the first call, which is also when the pid is taken. The process table is opened only
// when another pid first has to be looked up, and is then kept.
RunningMarker& program_running_marker() {
  static RunningMarker marker(static_cast<std::uint32_t>(::getpid()), [](std::uint32_t pid) {
    static const std::unique_ptr<platform::Processes> processes = platform::linux_processes();
    return own_process_running(*processes, pid);
  });
  return marker;
}

}  // namespace tavro::app::os
