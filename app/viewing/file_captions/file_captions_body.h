// The body of a file-captions run (RunBody of "viewing/file_captions/file_captions_run.h"): the file decoded
// into 16 kHz mono first, without touching the engine; then live captions stopped, one live session of the
// file's own over the samples, unpaced, and its heard spans and finished lines kept as subtitle cues by a
// private keeper in the saved-notes folder, timed by the file itself. The pages follow it through
// "file-captions" only.
//
//   RunServices services = file_run_services({.start = &program_file_session_start});
//   (void)file_captions_start(app, path, original, services);
//
// The session comes from the given starter: the program's runs the engine over its real services; tests hand
// in scripted sessions.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/error.h"
#include "engine/session_config.h"
#include "engine_host/listening/session_handle.h"
#include "viewing/file_captions/file_captions_run.h"
#include "viewing/file_captions/media_decode.h"

namespace tavro::app::viewing {

// kEngineStopped: the failure of a run whose session's threads ended on their own.
inline constexpr std::string_view kEngineStopped = "the engine stopped";
// kEventWait: the longest wait for the session's next event, so that a cancel is seen that soon.
inline constexpr base::Duration kEventWait = std::chrono::milliseconds(150);
// kQuietEnd: once the samples are over, a session quiet for this long ends the run although lines are pending.
inline constexpr base::Duration kQuietEnd = std::chrono::seconds(60);
// kFollowProgressEvery: the least wall time between two progress reports while following the session.
inline constexpr base::Duration kFollowProgressEvery = std::chrono::milliseconds(250);

// FileSessionStart: starts the file's session of `config` for the run of `app`; fails with the start's error,
// nothing left running.
using FileSessionStart =
    std::function<Result<std::unique_ptr<engine_host::SessionHandle>>(core::App& app, engine::SessionConfig config)>;

struct FileRunServices {
  FileSessionStart start;
  // limit_seconds: the longest media a run decodes (the default; a test lowers it).
  double limit_seconds = kLongestSeconds;
};

// file_session_config: `built` (the live configuration of the settings in force) changed for a media file:
// the samples as an unpaced RecordingToEnd source (moved in, never copied), `viewing`, the warm-up share
// `warm_share`, not started paused; and what only a live meeting uses turned off: live notes (`notes`, and
// `same_language_notes`), the other side's lines (`other_side`), and no part in the echo leak check
// (`echo_leak`).
engine::SessionConfig file_session_config(engine::SessionConfig built, std::vector<float> samples, bool viewing,
                                          std::shared_ptr<engine::WarmShare> warm_share);

// file_captions_run: the run of `inputs` (see the header's top). Success once the session has come to the end
// of the samples and no heard line is pending (or it was quiet for kQuietEnd after that); otherwise the
// failure: media_decode's words, kCancelledWord, the configuration's or the keeper's failure text, the
// session's start or "failed" text, or kEngineStopped. A cancelled run, and a failed one before any cue was
// kept, deletes its subtitle files. Waits on the App's clock.
[[nodiscard]] Result<void> file_captions_run(const RunInputs& inputs, const FileRunServices& services);

// file_run_services: the RunServices whose body is file_captions_run over `services`.
RunServices file_run_services(FileRunServices services);

// program_file_session_start: the program's: the engine's live session over program_engine_services, held in
// place while paused. In a build with test seams, while TAVRO_TEST_FILE_SESSION names a script, the scripted
// session that replays it ("engine_host/scripted/scripted_session.h").
[[nodiscard]] Result<std::unique_ptr<engine_host::SessionHandle>> program_file_session_start(
    core::App& app, engine::SessionConfig config);

}  // namespace tavro::app::viewing
