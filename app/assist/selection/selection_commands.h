// The selection feature as the rest of the program reaches it: the shortcut's trigger and the page commands
// selection_current, selection_close and selection_run.
//
//   TAVRO_TRY(selection_commands_add(handlers, program_selection_services()));
//   options.assist.selection = [](core::App& app) { selection_trigger(app); };
#pragma once

#include <functional>

#include "assist/selection/selection_run.h"
#include "base/error.h"
#include "core/commands/command_handlers.h"

namespace tavro::app::assist::selection {

// SelectionCapture: the body of a capture thread; it clears the record's `capturing` once it stored its
// result, then shows the window.
using SelectionCapture = std::function<void(core::App&)>;

// selection_open_blank: the capture until the selected text can be copied out of other applications: the
// window opens beside the pointer with the last text, for typing or pasting.
void selection_open_blank(core::App& app);

// selection_trigger: starts `capture` on a thread of its own unless one runs (the press is then ignored).
void selection_trigger(core::App& app, const SelectionCapture& capture = selection_open_blank);

// selection_current_json: {"text", "replace", "undo", "id"} of the last capture.
nlohmann::json selection_current_json(core::App& app);

// selection_run_command: the body of selection_run: "no such task" for a task other than "translate" or
// "polish", "empty" for a text that is blank once prepared, preview mode's fixed answer, else the run.
core::CommandResult selection_run_command(core::App& app, std::string_view task, std::string_view text,
                                          std::optional<std::string_view> tone, const SelectionServices& services);

// selection_commands_add: the handlers of selection_current, selection_close and selection_run (on the
// blocking pool). Fails as CommandHandlers::add does.
[[nodiscard]] Result<void> selection_commands_add(core::CommandHandlers& handlers, const SelectionServices& services);

}  // namespace tavro::app::assist::selection
