#include "core/command_bodies.h"

namespace tavro::app {

CommandResult ask_command(App&, AppState&, std::uint64_t, std::string_view) { return not_available_yet(); }
CommandResult recall_command(App&, AppState&, std::uint32_t) { return not_available_yet(); }
CommandResult devices_command(std::string_view) { return not_available_yet(); }
CommandResult tell_participants_command(App&, std::optional<bool>) { return not_available_yet(); }
CommandResult whisper_play_aloud_command(AppState&) { return not_available_yet(); }
CommandResult set_mode_command(App&, std::string_view, std::optional<bool>, std::optional<bool>) {
  return not_available_yet();
}
CommandResult hide_captions_command(App&) { return not_available_yet(); }
CommandResult open_speech_settings_command(App&) { return not_available_yet(); }
CommandResult disconnect_computer_command(App&) { return not_available_yet(); }
CommandResult interrupted_meeting_dismiss_command() { return not_available_yet(); }

}  // namespace tavro::app
