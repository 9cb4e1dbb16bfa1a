// The running marker: "running.json" in the records folder exists while a session of a running program
// listens, holding that session's mode and the program's process id. A run that ends any other way than by
// its session's end or a quit leaves it, and the next start turns it into the interrupted mode
// ("core/interrupted.h") that the start page offers to resume.
//
//   RunningMarker& marker = program_running_marker();
//   marker.running_marker_check(state_folder);          // start-up, not in preview mode
//   const std::uint64_t session = marker.running_marker_write(core::kModeWatching);   // first "listening"
//   marker.running_marker_end(session);                   // that session's events ended
//   marker.running_marker_remove();                       // the program quits
//
// Nothing here reports an error: a file that cannot be read, written or deleted is passed over. Without a
// folder (preview mode, or before the check) no file is touched.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tavro::app::os {

inline constexpr std::string_view kRunningMarkerFile = "running.json";

// Marker: what "running.json" holds.
struct Marker {
  std::string mode;       // the session's mode name ("online", "in_person", "watching", "talk")
  std::uint32_t pid = 0;  // the process that wrote it

  friend bool operator==(const Marker&, const Marker&) = default;
};

// marker_json: compact JSON, "mode" then "pid".
std::string marker_json(const Marker& marker);
// marker_parse: both members required (a string and a 32-bit whole number without sign); other members are
// skipped; a repeated member, a wrong type or text that is not one JSON object gives none.
std::optional<Marker> marker_parse(std::string_view text);

class RunningMarker {
 public:
  // RunningMarker: for the process `own_pid`; `other_running` answers whether another process with that id
  // runs and is this program (true when that cannot be told: its marker is then left alone).
  RunningMarker(std::uint32_t own_pid, std::function<bool(std::uint32_t pid)> other_running)
      : own_pid_(own_pid), other_running_(std::move(other_running)) {}
  RunningMarker(const RunningMarker&) = delete;
  RunningMarker& operator=(const RunningMarker&) = delete;

  // running_marker_check: a marker left by a process that is gone (also one of this very process id, used
  // again by the system) is deleted and its mode becomes the interrupted mode; one that cannot be parsed is
  // deleted; one of another running copy of the program stays (no interrupted mode). The folder is kept for
  // the calls below (the first one only).
  void running_marker_check(const std::filesystem::path& folder);
  // running_marker_write: a session of mode `mode` (0 to 3) listens: the interrupted mode is cleared, the
  // marker written (the folder made first), and the new session number returned.
  std::uint64_t running_marker_write(std::uint8_t mode);
  // running_marker_end: the session `session` ended: its marker goes, unless a newer session listens.
  void running_marker_end(std::uint64_t session);
  // running_marker_remove: the program quits: the marker goes.
  void running_marker_remove();

 private:
  std::optional<std::filesystem::path> marker_path() const;

  const std::uint32_t own_pid_;
  const std::function<bool(std::uint32_t)> other_running_;
  mutable std::mutex folder_lock_;
  std::optional<std::filesystem::path> folder_;  // guarded by folder_lock_; set once
  std::atomic<std::uint64_t> session_{0};
};

// program_running_marker: the process's one marker, for this process id over the system's process table.
RunningMarker& program_running_marker();

}  // namespace tavro::app::os
