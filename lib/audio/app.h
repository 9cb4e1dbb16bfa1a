// Finding and naming applications: the rules that turn an executable name the user chose (for example
// "player.exe") into the one process whose sound is captured, tell whether that choice still holds, and give
// applications a human name.
//
// The rules work on two views taken fresh for every question: a ProcessTable (each process's executable name
// and parent) and the list of sound sessions (which processes play, or have played, sound). They are pure
// functions of their inputs.
//
//   tavro::audio::ProcessTable table = tavro::audio::process_snapshot(processes);
//   auto pid = tavro::audio::app_pick(table, "player.exe", sessions, /*require_session=*/false);
//   if (pid) capture_tree_of(*pid, tavro::audio::app_tree_pids(table, "player.exe", sessions, *pid));
//   std::string shown = tavro::audio::app_display_name(std::nullopt, "org.example.player");   // "player"
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/processes.h"

namespace tavro::audio {

// ProcessRecord: one process of a ProcessTable.
struct ProcessRecord {
  std::string exe;  // the executable's file name, without folder
  std::uint32_t pid = 0;
  std::uint32_t parent = 0;  // the parent's pid

  friend bool operator==(const ProcessRecord&, const ProcessRecord&) = default;
};

// ProcessTable: the processes by pid; built fresh for every question, never cached.
using ProcessTable = std::unordered_map<std::uint32_t, ProcessRecord>;

// SessionEntry: one sound session: the process that owns it and whether it is playing now. A session list
// keeps the order in which sessions were found and may hold a pid several times.
struct SessionEntry {
  std::uint32_t pid = 0;
  bool active = false;

  friend bool operator==(const SessionEntry&, const SessionEntry&) = default;
};

// FoundApp: the process chosen for an application.
struct FoundApp {
  std::string name;                 // its display name
  std::vector<std::uint32_t> pids;  // the session pids that belong to it, ascending, without repeats
  std::uint32_t pid = 0;            // its root process, the one whose tree is captured

  friend bool operator==(const FoundApp&, const FoundApp&) = default;
};

// AudioApp: an application by its name and executable path (none for one that is not running).
struct AudioApp {
  std::string name;
  std::optional<std::filesystem::path> path;

  friend bool operator==(const AudioApp&, const AudioApp&) = default;
};

// Session levels (app_session_level): 0 the process is the application but has no session, 1 it has sessions
// and none plays, 2 one of its sessions plays; kNotThisApp when the pid is not the application at all.
inline constexpr std::uint8_t kNotThisApp = 255;

// process_table: the table of these processes (their `name` is the executable name); a later entry with the
// same pid replaces an earlier one.
ProcessTable process_table(const std::vector<platform::ProcessInfo>& processes);

// process_snapshot: the table of every process now; empty when the process list cannot be read.
ProcessTable process_snapshot(platform::Processes& processes);

// process_tree: `root` and every process descended from it in the table (parent links, whatever the
// executables); just `root` when the table does not hold it. Safe against cycles.
std::unordered_set<std::uint32_t> process_tree(const ProcessTable& table, std::uint32_t root);

// exe_names_equal: true when both texts, trimmed of leading and trailing white space, are equal ignoring the
// case of ASCII letters (other characters compared exactly).
bool exe_names_equal(std::string_view a, std::string_view b);

// app_root: the process that stands for the application whose process tree holds `pid`: climbing from `pid`
// through parents of the same executable (a "msedgewebview2.exe" process climbs to its parent whatever that
// is) up to the topmost. The climb stops at a process or parent missing from the table, at a process that
// is its own parent and at a cycle; `pid` itself when the table is empty or does not hold it.
std::uint32_t app_root(const ProcessTable& table, std::uint32_t pid);

// app_session_level: the level of `pid` for the application `exe`: kNotThisApp when the table does not hold
// the pid or its executable is another; otherwise 2 when a session whose root is `pid` plays, 1 when such
// sessions exist but none plays, 0 when there is none (sessions of pids missing from the table never count).
std::uint8_t app_session_level(const ProcessTable& table, std::string_view exe,
                               const std::vector<SessionEntry>& sessions, std::uint32_t pid);

// app_pick: the root process of the application `exe` with the highest level (the lowest pid among equals);
// with `require_session`, roots without a session are passed over. nullopt when there is none.
std::optional<std::uint32_t> app_pick(const ProcessTable& table, std::string_view exe,
                                      const std::vector<SessionEntry>& sessions, bool require_session);

// app_tree_pids: the session pids whose root is `root`, ascending, without repeats; empty when `root` is not
// in the table or is not the application `exe`.
std::vector<std::uint32_t> app_tree_pids(const ProcessTable& table, std::string_view exe,
                                         const std::vector<SessionEntry>& sessions, std::uint32_t root);

// app_moved: whether a capture of the tree of `pid`, which began with the session pids `captured_pids`, should
// move: another instance of the application now has a higher level than `pid`, or a process of `pid`'s tree
// has opened a session that `captured_pids` does not hold. False when `pid` is no longer the application
// (its end is noticed elsewhere).
bool app_moved(const ProcessTable& table, std::string_view exe, const std::vector<SessionEntry>& sessions,
               std::uint32_t pid, const std::vector<std::uint32_t>& captured_pids);

// app_display_name: the name shown for an application: the description trimmed, when it is given and not
// blank; else, for an executable name (trimmed) without spaces that holds two dots or more and does not end
// in ".exe", the part after its last dot when that is not empty ("org.example.player" gives "player");
// else the executable name trimmed, without a final ".exe" in any case ("My Player.EXE" gives "My Player").
std::string app_display_name(std::optional<std::string_view> description, std::string_view exe);

// audio_app_from_exe: an application that is not running, known by its executable name only.
AudioApp audio_app_from_exe(std::string_view exe);

}  // namespace tavro::audio
