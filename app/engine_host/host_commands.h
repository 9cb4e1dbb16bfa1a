// The engine host's page commands that start and steer listening: start, pause, wait_for_speech, warm_state,
// start_broadcast, correct_video_language and phrase_language. Each decodes nothing beyond the dispatcher's
// keys, asks one service and answers a small JSON value; what goes wrong while starting or pausing reaches the
// pages as "engine" events, never as the command's failure.
//
// The program dispatches with host_command_handlers(): the core's handlers with these added.
//
//   options.commands = [](App& app, InvokeCall call) {
//     return dispatch_command(app, std::move(call), engine_host::host_command_handlers());
//   };
#pragma once

#include <string_view>

#include "core/commands/command_handlers.h"

namespace tavro::engine_host {

// warm_word: the page's word for a warm_status: 0 "cold", 1 "preparing", 2 "ready" (any other "cold").
std::string_view warm_word(int status);

// The commands, answered at once unless said otherwise.
[[nodiscard]] app::CommandResult start_command(const app::CommandContext& call);  // -; null, the start runs on a task
[[nodiscard]] app::CommandResult pause_command(const app::CommandContext& call);  // on; null
[[nodiscard]] app::CommandResult wait_for_speech_command(const app::CommandContext& call);  // -; boolean, true once
[[nodiscard]] app::CommandResult warm_state_command(const app::CommandContext& call);       // -; warm_word
[[nodiscard]] app::CommandResult start_broadcast_command(const app::CommandContext& call);  // -; "unknown" (a task)
[[nodiscard]] app::CommandResult correct_video_language_command(const app::CommandContext& call);  // -; null
[[nodiscard]] app::CommandResult phrase_language_command(const app::CommandContext& call);         // -; a language code

// host_command_handlers: the program's command handlers (app::program_command_handlers), the commands
// above, those of a running meeting ("engine_host/meeting_commands.h"), say_phrase
// ("engine_host/phrase_command.h"), the set-up page's ("setup/setup_commands.h") and the meeting context's
// ("context/context_commands.h"), made on first use. A name the table refuses ends the process.
const app::CommandHandlers& host_command_handlers();

}  // namespace tavro::engine_host
