#include "context/material/material_commands.h"

#include "context/material/material.h"
#include "context/material/material_event.h"
#include "core/commands/picked_path_arg.h"

namespace tavro::app::context {
namespace {

CommandResult set_command(const CommandContext& call) { return material_set(call.app, call.args.text("text")); }

CommandResult clear_command(const CommandContext& call) { return material_clear(call.app); }

CommandResult terms_command(const CommandContext& call) { return material_terms(call.app); }

CommandResult correct_command(const CommandContext& call) {
  return material_correct(call.app, call.args.text("heard"), call.args.text("term"), call.args.flag("keep"));
}

CommandResult event_open_command(const CommandContext& call) {
  const std::filesystem::path path = TAVRO_TRY(picked_path_arg(call));
  MaterialEvent event = TAVRO_TRY(material_event_read(path));
  return material_event_put(call.app, std::move(event));
}

CommandResult event_clear_command(const CommandContext& call) { return material_event_clear(call.app); }

}  // namespace

Result<void> material_commands_add(CommandHandlers& handlers) {
  TAVRO_TRY(handlers.add({"material_set", &set_command}));
  TAVRO_TRY(handlers.add({"material_clear", &clear_command}));
  TAVRO_TRY(handlers.add({"material_terms", &terms_command}));
  TAVRO_TRY(handlers.add({"material_correct", &correct_command}));
  TAVRO_TRY(handlers.add({"material_event_open", &event_open_command}));
  TAVRO_TRY(handlers.add({"material_event_clear", &event_clear_command}));
  return {};
}

}  // namespace tavro::app::context
