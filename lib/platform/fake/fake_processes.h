// A process table for tests: it answers what the test put in. See "platform/processes.h".
//
//   tavro::platform::FakeProcesses processes;
//   processes.set({{.pid = 10, .parent_pid = 1, .exe_path = "/usr/bin/app", .name = "app"}});
//   code_under_test(processes);
#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include "platform/processes.h"

namespace tavro::platform {

// FakeProcesses: thread-safe; the test may change the contents while the code under test reads them.
class FakeProcesses final : public Processes {
 public:
  // set: replaces the whole table (a later entry with the same pid wins in find).
  void set(std::vector<ProcessInfo> processes);
  // add / remove: one process more, or the process with that pid gone.
  void add(ProcessInfo process);
  void remove(std::uint32_t pid);
  // fail_snapshot: while set, snapshot() fails with this error; nullopt restores it.
  void fail_snapshot(std::optional<Error> error);

  // snapshot: the table as set, in the order set; or the error given to fail_snapshot.
  [[nodiscard]] Result<std::vector<ProcessInfo>> snapshot() override;
  std::optional<ProcessInfo> find(std::uint32_t pid) override;
  // image_path: the entry's exe_path; nullopt when there is no entry or its exe_path is empty.
  std::optional<std::filesystem::path> image_path(std::uint32_t pid) override;

 private:
  std::mutex mutex_;
  std::vector<ProcessInfo> processes_;
  std::optional<Error> snapshot_error_;
};

}  // namespace tavro::platform
