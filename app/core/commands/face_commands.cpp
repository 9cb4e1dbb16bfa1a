#include "core/commands/face_commands.h"

#include "core/app.h"
#include "engine/face_to_face/turns.h"

namespace tavro::app::core {

CommandResult face_turn_command(const CommandContext& call) {
  engine::set_face_turn(*call.app.records().turns.turns, call.args.flag("mine"));
  return nullptr;
}

}  // namespace tavro::app::core
