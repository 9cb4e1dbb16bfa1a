#include "os/shortcut_commands.h"

#include "core/app.h"
#include "core/tray/shortcut_change.h"

namespace tavro::app::os {

core::CommandResult shortcuts_status_command(const core::CommandContext& call) {
  return core::shortcuts_status_list(call.app);
}

core::CommandResult shortcut_set_command(const core::CommandContext& call) {
  return core::shortcut_change(call.app, call.args.text("action"), call.args.text("keys"));
}

core::CommandResult shortcut_reset_command(const core::CommandContext& call) {
  const std::optional<std::string> action = call.args.optional_text("action");
  return core::shortcut_restore(call.app, action ? std::optional<std::string_view>(*action) : std::nullopt);
}

core::CommandResult shortcuts_pause_command(const core::CommandContext& call) {
  core::shortcuts_pause_set(call.app, call.args.flag("paused"));
  return nullptr;
}

Result<void> shortcut_commands_add(core::CommandHandlers& handlers) {
  TAVRO_TRY(handlers.add({"shortcuts_status", &shortcuts_status_command}));
  TAVRO_TRY(handlers.add({"shortcut_set", &shortcut_set_command}));
  TAVRO_TRY(handlers.add({"shortcut_reset", &shortcut_reset_command}));
  TAVRO_TRY(handlers.add({"shortcuts_pause", &shortcuts_pause_command}));
  return {};
}

}  // namespace tavro::app::os
