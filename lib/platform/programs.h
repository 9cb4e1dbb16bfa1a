// The platform layer (see "platform/processes.h"). This header: running one of the system's programs to its end
// (the administrator's prompt, the package tool), with its exit status as the answer.
//
//   std::unique_ptr<tavro::platform::Programs> programs = tavro::platform::linux_programs();
//   auto status = programs->run({.program = "pkexec", .args = {"/usr/bin/apt-get", "install", "-y", deb}});
//   if (status && status->success()) ...
#pragma once

#include <string>
#include <vector>

#include "base/child.h"
#include "base/error.h"

namespace tavro::platform {

// ProgramCall: a program (an absolute path, or a name looked up on PATH) and its arguments.
struct ProgramCall {
  std::string program;
  std::vector<std::string> args;

  friend bool operator==(const ProgramCall&, const ProgramCall&) = default;
};

// Programs: runs programs. Implementations are thread-safe.
class Programs {
 public:
  virtual ~Programs() = default;

  // run: starts the program directly (no shell), with this program's environment and standard output and error
  // and no standard input, and waits until it ends, however long that takes (a prompt waits for the user).
  // Fails with the error of starting it (NotFound for a program that is not there) or of waiting for it.
  [[nodiscard]] virtual Result<base::ExitStatus> run(const ProgramCall& call) = 0;
};

}  // namespace tavro::platform
