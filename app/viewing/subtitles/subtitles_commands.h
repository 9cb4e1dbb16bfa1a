// The kept subtitles' page commands, over the App's keeper (live_subtitles) and the saved-notes folder:
//
//   subtitles_set {on, original}   the keeping status, or "not-viewing", "no-session" or the first write's
//                                  failure (e.g. "disk-full"); "subtitles-keeping" tells every window
//   subtitles_status               the keeping status with "dir" (the folder) and "mask" (mask_personal)
//   saved_subtitles_list           {"dir", "sessions"}: the kept sessions in the folder, newest first
//   saved_subtitles_delete {id}    null; a session being kept stops first
//
// subtitles_set waits on the blocking pool for a start under way (session_live_when_started); the other three
// are answered at once. viewing_commands_add adds them.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "core/records/command_handlers.h"

namespace tavro::app::viewing {

// The refusals of subtitles_set, which change nothing and tell nobody.
inline constexpr std::string_view kNoSession = "no-session";

// subtitles_set: on: refused outside the profile "viewing" (kNotViewing) and, once a start under way has ended,
// without a live session (kNoSession); then subtitles_switch into the saved-notes folder and
// "subtitles-keeping" with the status, whatever its outcome. Answers the keeping status or the switch's failure.
[[nodiscard]] Result<nlohmann::json> subtitles_set(core::App& app, bool on, bool original);

// subtitles_status: the keeping status with "dir" and "mask".
nlohmann::json subtitles_status(core::App& app);

// saved_subtitles_delete: stops keeping when the session `id` is being kept (telling every window), then
// subtitles_delete_files in the saved-notes folder.
[[nodiscard]] Result<void> saved_subtitles_delete(core::App& app, std::string_view id);

// subtitles_commands_add: the four commands' handlers. Fails as CommandHandlers::add does.
[[nodiscard]] Result<void> subtitles_commands_add(core::CommandHandlers& handlers);

}  // namespace tavro::app::viewing
