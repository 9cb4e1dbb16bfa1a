/*
 * Answers the page's four subtitle commands by joining the App's live keeper with the saved-notes
 * folder. Turning keeping on is checked first, then handed to subtitles_switch, and the resulting
 * status goes both to the caller and to the windows. Deleting looks into the keeper before it
 * touches the folder, so that a session still being kept is stopped first.
 */
#include "viewing/subtitles/subtitles_commands.h"

#include <filesystem>
#include <optional>
#include <string>

#include "base/clock.h"
#include "core/app.h"
#include "core/engine_slot/session_operations.h"
#include "meeting/saved_notes/notes_folder.h"
#include "viewing/file_captions/file_captions_run.h"
#include "viewing/subtitles/saved_subtitles.h"
#include "viewing/subtitles/subtitle_keeping.h"

namespace tavro::app::viewing {
namespace {

using nlohmann::json;

// Paths compared element by element, as the folder and the page's id join them.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) { return std::ranges::equal(a, b); }

}  // namespace

Result<json> subtitles_set(core::App& app, bool on, bool original) {
  // Turning off skips both checks, so it works in another profile and after the session has ended.
  if (on) {
    // Asked before the session, because the session check can wait for a start and a wrong profile
    // needs no waiting.
    if (app.state().settings_in_force().profile != "viewing") {
      return fail(ErrorKind::InvalidInput, std::string(kNotViewing));
    }
    if (!core::session_live_when_started(app.state().engine, app.clock())) {
      return fail(ErrorKind::Unavailable, std::string(kNoSession));
    }
  }
  // The failure is held back until the event has gone out, so the windows learn of it too and not
  // just the caller.
  const std::optional<std::string> failed =
      subtitles_switch(live_subtitles(app), meeting::saved_notes_dir(app), on, original, base::wall_ms(app.clock()));
  const json status = keeping_status(live_subtitles(app));
  (void)app.emitter().emit_all(std::string(kKeepingEvent), status);
  if (failed) return fail(ErrorKind::Io, *failed);
  return status;
}

json subtitles_status(core::App& app) {
  json status = keeping_status(live_subtitles(app));
  status["dir"] = meeting::saved_notes_dir(app).string();
  status["mask"] = app.state().settings_in_force().mask_personal;
  return status;
}

Result<void> saved_subtitles_delete(core::App& app, std::string_view id) {
  const std::filesystem::path folder = meeting::saved_notes_dir(app);
  const std::filesystem::path named = folder / std::string(id);
  const std::optional<std::filesystem::path> kept =
      live_subtitles(app).read([](const SubtitleKeeper& k) noexcept -> std::optional<std::filesystem::path> {
        // Copying the path can allocate and so throw, and an exception leaving this noexcept
        // function would end the program. It is turned into "nothing is being kept" instead.
        try {
          return k.base;
        } catch (...) {
          return std::nullopt;
        }
      });
  // Stops before the files go: with keeping still on, the next line would write them again.
  if (kept && same_path(*kept, named)) {
    (void)subtitles_switch(live_subtitles(app), folder, false, false, base::wall_ms(app.clock()));
    subtitles_keeping_announce(app);
  }
  // The id is checked in here. One that names no kept session, such as "notes-12", comes back as
  // an error.
  return subtitles_delete_files(folder, id);
}

Result<void> subtitles_commands_add(core::CommandHandlers& handlers) {
  TAVRO_TRY(handlers.add({"subtitles_set",
                          [](const core::CommandContext& call) -> core::CommandResult {
                            return subtitles_set(call.app, call.args.flag("on"), call.args.flag("original"));
                          },
                          core::TaskPool::Blocking}));
  TAVRO_TRY(handlers.add({"subtitles_status", [](const core::CommandContext& call) -> core::CommandResult {
                            return subtitles_status(call.app);
                          }}));
  TAVRO_TRY(handlers.add({"saved_subtitles_list", [](const core::CommandContext& call) -> core::CommandResult {
                            return saved_subtitles_list(meeting::saved_notes_dir(call.app));
                          }}));
  TAVRO_TRY(handlers.add({"saved_subtitles_delete", [](const core::CommandContext& call) -> core::CommandResult {
                            TAVRO_TRY(saved_subtitles_delete(call.app, call.args.text("id")));
                            // The page gets JSON null, as a deletion has nothing to report.
                            return nullptr;
                          }}));
  return {};
}

}  // namespace tavro::app::viewing
