#include "core/commands/core_command_handlers.h"

#include <array>

#include "core/app.h"
#include "core/caption_window/band.h"
#include "core/caption_window/notes_window.h"
#include "core/commands/blocking_bodies.h"
#include "core/commands/dispatch_arms.h"
#include "core/commands/face_commands.h"
#include "core/commands/selfcheck.h"
#include "core/commands/shell_commands.h"
#include "core/fatal.h"
#include "core/interrupted.h"
#include "core/program_settings/modes.h"
#include "core/program_settings/settings_commands.h"
#include "core/records/command_rows.h"
#include "core/window_actions/window_commands.h"

namespace tavro::app::core {
namespace {

struct ProgramHandler {
  std::string_view name;
  CommandBody body;
  TaskPool pool = TaskPool::Tasks;
};

// The program's handlers. A feature adds its commands here under their table names.
constexpr std::array kProgramHandlers = {
    // The commands the dispatcher answers itself.
    ProgramHandler{"ask", &ask_arm},
    ProgramHandler{"recall", &recall_arm},
    ProgramHandler{"devices", &devices_arm},
    ProgramHandler{"set_mode", &set_mode_arm},
    ProgramHandler{"hide_captions", &hide_captions_arm},
    ProgramHandler{"tell_participants", &tell_participants_arm},
    ProgramHandler{"whisper_play_aloud", &play_aloud_arm},
    ProgramHandler{"disconnect_computer", &disconnect_computer_arm},
    ProgramHandler{"open_speech_settings", &open_speech_settings_arm},
    ProgramHandler{"interrupted_meeting_dismiss", &interrupted_meeting_dismiss_arm},

    // The program's own small commands.
    ProgramHandler{"haptic", &haptic_command},
    ProgramHandler{"open_help", &open_help_command},
    ProgramHandler{"open_keyboard_settings", &open_keyboard_settings_command},
    // Meetings: the session the previous run left listening.
    ProgramHandler{"interrupted_meeting", &interrupted_meeting_command},

    // Settings and policy.
    ProgramHandler{"get_settings", &get_settings_command},
    ProgramHandler{"other_language_pins", &other_language_pins_command},
    ProgramHandler{"pin_other_language", &pin_other_language_command},
    ProgramHandler{"save_settings", &save_settings_command},
    ProgramHandler{"theme_shown", &theme_shown_command},

    // Modes and windows.
    ProgramHandler{"mode_state", &mode_state_command},
    ProgramHandler{"open_window", &open_window_command},
    ProgramHandler{"open_setup_models", &open_setup_models_command},
    ProgramHandler{"menu_room", &menu_room_command},
    ProgramHandler{"menu_space", &menu_space_command},
    ProgramHandler{"snap_board", &snap_board_command},
    ProgramHandler{"caption_undock", &caption_undock_command},
    ProgramHandler{"caption_sample", &caption_sample_command},
    ProgramHandler{"band_handle", &band_handle_command},
    ProgramHandler{"caption_sample_show", &caption_sample_show_command},
    ProgramHandler{"notes_window", &notes_window_command},
    // Face to face.
    ProgramHandler{"face_turn", &face_turn_command},
    // The self-check, not offered here: its status is answered at once.
    ProgramHandler{"selfcheck_status", &selfcheck_status_command},
    // The bodies on the blocking pool.
    ProgramHandler{"selfcheck_run", &selfcheck_run_command, TaskPool::Blocking},
    ProgramHandler{"phone_download", &phone_download_command, TaskPool::Blocking},
    ProgramHandler{"phone_auto_packs", &phone_auto_packs_command, TaskPool::Blocking},
    ProgramHandler{"phone_model_state", &phone_model_state_command, TaskPool::Blocking},
    ProgramHandler{"phone_model_download", &phone_model_download_command, TaskPool::Blocking},
    ProgramHandler{"refresh_phone_tier", &refresh_phone_tier_command, TaskPool::Blocking},
    ProgramHandler{"audio_apps", &audio_apps_command, TaskPool::Blocking},
};

// Indices rather than pointers, and no test of the bodies' addresses: comparing pointers is not a constant
// expression once the sanitizers instrument it.
constexpr std::size_t kNoRow = kCommandRows.size();
constexpr std::size_t row_index(std::string_view name) {
  for (std::size_t i = 0; i < kCommandRows.size(); ++i) {
    if (kCommandRows[i].name == name) return i;
  }
  return kNoRow;
}

constexpr bool program_handlers_fit_the_table() {
  for (std::size_t i = 0; i < kProgramHandlers.size(); ++i) {
    const std::size_t row = row_index(kProgramHandlers[i].name);
    if (row == kNoRow) return false;
    if (kProgramHandlers[i].pool == TaskPool::Blocking && kCommandRows[row].kind != CommandKind::Task) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (kProgramHandlers[j].name == kProgramHandlers[i].name) return false;
    }
  }
  return true;
}
static_assert(program_handlers_fit_the_table(),
              "a program handler names no command of the table, names one twice, or puts a command answered at "
              "once on the blocking pool");

}  // namespace

const CommandHandlers& core_command_handlers() {
  static const CommandHandlers handlers = [] {
    CommandHandlers made;
    for (const ProgramHandler& entry : kProgramHandlers) {
      if (auto added = made.add({entry.name, entry.body, entry.pool}); !added) {
        fatal("the program's command handlers: " + added.error().message);
      }
    }
    return made;
  }();
  return handlers;
}

}  // namespace tavro::app::core
