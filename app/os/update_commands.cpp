#include "os/update_commands.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>

#include "base/log.h"
#include "core/app.h"
#include "platform/linux/child_programs.h"

extern char** environ;

namespace tavro::app::os {
namespace {

nlohmann::json json_or_null(const std::optional<nlohmann::json>& info) { return info ? *info : nullptr; }

}  // namespace

const std::shared_ptr<UpdatePending>& program_update_pending() {
  static const std::shared_ptr<UpdatePending> pending = std::make_shared<UpdatePending>();
  return pending;
}

void program_restart(core::App& app) {
  std::error_code failed;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (!failed) {
    // A shell that waits for this process to end (the single instance is free then) and starts the program;
    // both are arguments, never a part of the script.
    const std::string pid = std::to_string(::getpid());
    const std::string exe = program.string();
    static constexpr const char* kScript = "while kill -0 \"$1\" 2>/dev/null; do sleep 0.2; done; exec \"$2\"";
    std::array<char*, 7> argv = {const_cast<char*>("/bin/sh"),
                                 const_cast<char*>("-c"),
                                 const_cast<char*>(kScript),
                                 const_cast<char*>("tavro-restart"),
                                 const_cast<char*>(pid.c_str()),
                                 const_cast<char*>(exe.c_str()),
                                 nullptr};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t child = 0;
    if (posix_spawn(&child, "/bin/sh", nullptr, &attributes, argv.data(), environ) != 0) {
      base::log_line("update", "the new release could not be started; start Tavro again");
    }
    posix_spawnattr_destroy(&attributes);
  }
  app.request_exit(0);
}

core::CommandResult update_check_command(const core::CommandContext& call) {
  return json_or_null(TAVRO_TRY(update_check_run(call.app, *program_update_pending())));
}

core::CommandResult update_status_command(const core::CommandContext&) {
  return json_or_null(update_status_info(*program_update_pending()));
}

core::CommandResult update_install_command(const core::CommandContext& call) {
  const auto programs = platform::linux_programs();
  TAVRO_TRY(update_install_run(call.app, *program_update_pending(), programs.get(), &program_restart));
  return nullptr;
}

Result<void> update_commands_add(core::CommandHandlers& handlers) {
  TAVRO_TRY(handlers.add({"update_check", &update_check_command, core::TaskPool::Blocking}));
  TAVRO_TRY(handlers.add({"update_status", &update_status_command}));
  TAVRO_TRY(handlers.add({"update_install", &update_install_command, core::TaskPool::Blocking}));
  return {};
}

}  // namespace tavro::app::os
