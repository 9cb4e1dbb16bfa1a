// The user's own voice as the settings page drives it: the consent, the voice file, the own-voice model, a
// recording in progress, and the page commands over them (with Read aloud's switch of the speak window).
//
//   nlohmann::ordered_json status = my_voice_status(app, services);
//   TAVRO_TRY(my_voice_commands_add(handlers, runs, {}));
#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "assist/my_speech/my_speech_runs.h"
#include "base/clock.h"
#include "base/error.h"
#include "core/commands/command_handlers.h"
#include "setup/setup_services.h"

namespace tavro::app::assist {

// kConsentVersion: the consent text this program asks for.
inline constexpr std::uint32_t kConsentVersion = 1;
inline constexpr std::string_view kOwnVoiceComponent = "own-voice";

// consent_time: `at` in UTC as "YYYY-MM-DDTHH:MM:SSZ", the fraction of its second dropped.
std::string consent_time(base::WallTime at);

// my_voice_path: "my-voice.bin" in the "voice" folder of the user's data folder.
std::filesystem::path my_voice_path(core::App& app);

// my_voice_file_delete: the voice file and then "my-voice.bin.tmp" beside it; a missing file is no error,
// another failure answers its error's text.
[[nodiscard]] Result<void> my_voice_file_delete(const std::filesystem::path& voice);

// own_voice_installed: the folder of the installed "own-voice" component under the settings in force, or none.
std::optional<std::filesystem::path> own_voice_installed(core::App& app, const setup::SetupServices& services);

// my_voice_status: {"supported", "consent", "voice", "model", "size", "recording", "expired", "version"}.
nlohmann::ordered_json my_voice_status(core::App& app, const setup::SetupServices& services);

// my_voice_commands_add: the handlers of my_speech_speak, my_voice_status, my_voice_agree, my_voice_delete,
// my_voice_install, my_voice_record_start, my_voice_record_stop, my_voice_record_cancel and
// my_voice_seen_expired. Fails as CommandHandlers::add does.
[[nodiscard]] Result<void> my_voice_commands_add(core::CommandHandlers& handlers, const MySpeechRuns& runs,
                                                 const setup::SetupServices& services);

}  // namespace tavro::app::assist
