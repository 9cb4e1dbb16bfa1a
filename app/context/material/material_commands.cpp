#include "context/material/material_commands.h"

#include "base/clock.h"
#include "context/material/material.h"
#include "context/material/material_event.h"
#include "core/app.h"
#include "core/commands/picked_path_arg.h"

namespace tavro::app::context {
namespace {

core::CommandResult set_command(const core::CommandContext& call) {
  return material_set(call.app, call.args.text("text"));
}

core::CommandResult clear_command(const core::CommandContext& call) { return material_clear(call.app); }

core::CommandResult terms_command(const core::CommandContext& call) { return material_terms(call.app); }

core::CommandResult correct_command(const core::CommandContext& call) {
  return material_correct(call.app, call.args.text("heard"), call.args.text("term"), call.args.flag("keep"));
}

core::CommandResult event_open_command(const core::CommandContext& call) {
  const std::filesystem::path path = TAVRO_TRY(core::picked_path_arg(call));
  MaterialEvent event =
      TAVRO_TRY(material_event_read(path, static_cast<std::int64_t>(base::wall_ms(call.app.clock()))));
  return material_event_put(call.app, std::move(event));
}

core::CommandResult event_clear_command(const core::CommandContext& call) { return material_event_clear(call.app); }

}  // namespace

Result<void> material_commands_add(core::CommandHandlers& handlers) {
  TAVRO_TRY(handlers.add({"material_set", &set_command}));
  TAVRO_TRY(handlers.add({"material_clear", &clear_command}));
  TAVRO_TRY(handlers.add({"material_terms", &terms_command}));
  TAVRO_TRY(handlers.add({"material_correct", &correct_command}));
  TAVRO_TRY(handlers.add({"material_event_open", &event_open_command}));
  TAVRO_TRY(handlers.add({"material_event_clear", &event_clear_command}));
  return {};
}

}  // namespace tavro::app::context
