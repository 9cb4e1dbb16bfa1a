// The platform layer: what the operating system provides, behind small interfaces.
//
// Each concern (the process table, GPU facts, audio devices, ...) is one abstract class in a header at the
// root of lib/platform/. Code that needs the concern receives the interface (a reference or a
// std::unique_ptr) from whoever composes the program; it never creates the implementation itself. The real
// implementation lives in lib/platform/linux/ with a factory function (for example linux_processes() in
// "platform/linux/proc_processes.h"); lib/platform/fake/ holds fakes whose answers a test sets
// (target tavro_platform_fake, never linked into the program). Nothing outside lib/platform/linux includes
// an OS header for these concerns, so the rest of the tree does not know which system it runs on.
//
// This header: the process table, which answers which processes run, who started them and from which file.
//
//   std::unique_ptr<tavro::platform::Processes> processes = tavro::platform::linux_processes();
//   if (auto info = processes->find(pid)) use(info->parent_pid, info->exe_path, info->name);
//   auto all = processes->snapshot();
//   if (!all) return std::unexpected(all.error());
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"

namespace tavro::platform {

// ProcessInfo: one process as the system reports it.
struct ProcessInfo {
  std::uint32_t pid = 0;
  std::uint32_t parent_pid = 0;    // 0 when the process has none (the first process, kernel threads' root)
  std::filesystem::path exe_path;  // the executable file; empty when it cannot be read (permissions)
  std::string name;                // the executable's file name, or the system's short name when exe_path
                                   // is empty

  friend bool operator==(const ProcessInfo&, const ProcessInfo&) = default;
};

// Processes: the process table. Implementations are thread-safe. Processes start and end all the time: every
// answer is a moment's view.
class Processes {
 public:
  virtual ~Processes() = default;

  // snapshot: every process visible now, in no particular order; processes that end during the scan are
  // left out. Fails with Unavailable "the process list could not be read" when the table cannot be read.
  [[nodiscard]] virtual Result<std::vector<ProcessInfo>> snapshot() = 0;

  // find: the process with this pid; nullopt when there is none (it ended, or never existed).
  virtual std::optional<ProcessInfo> find(std::uint32_t pid) = 0;

  // image_path: the executable file of the process; nullopt when there is no such process or its file
  // cannot be read.
  virtual std::optional<std::filesystem::path> image_path(std::uint32_t pid) = 0;
};

}  // namespace tavro::platform
