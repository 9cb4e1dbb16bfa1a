#include "program/program_commands.h"

#include "context/context_commands.h"
#include "core/lifecycle/fatal.h"
#include "engine_host/commands/host_commands.h"
#include "meeting/rehearsal/rehearsal_commands.h"
#include "setup/setup_commands.h"

namespace tavro::app::program {

const CommandHandlers& program_command_handlers() {
  static const CommandHandlers handlers = [] {
    CommandHandlers made = core_command_handlers();
    if (auto added = engine_host::host_commands_add(made); !added)
      fatal("the engine host's command handlers: " + added.error().message);
    if (auto added = setup::setup_commands_add(made, {}); !added)
      fatal("the set-up commands: " + added.error().message);
    if (auto added = context::context_commands_add(made); !added)
      fatal("the meeting context's commands: " + added.error().message);
    if (auto added = meeting::rehearsal_commands_add(made); !added)
      fatal("the rehearsal's commands: " + added.error().message);
    return made;
  }();
  return handlers;
}

}  // namespace tavro::app::program
