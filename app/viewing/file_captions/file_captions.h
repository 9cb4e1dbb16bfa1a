// FileCaptions: where the captioning of a media file stands, one record of the App (one of AppState::features).
// The status and the speed are shared with the run's thread; the run slot is present from an accepted start
// until that thread ends, and its presence is what "busy" means; the record owns the thread, which the exit
// cancels and joins (program_viewing_hooks's file_captions_close). Each part has its own lock (Guarded); the
// run's cancel and paused flags are single atomics, set by the commands and read by the run.
//
//   if (file_captions_running(file_captions(app))) { ... a second start answers "busy" ... }
//   file_captions(app).status->read([](const FileCaptionsStatus& s) noexcept { return s.state; });
//
// The core and the engine host ask through their hooks ("core/viewing_steps.h": a live start sends
// "file-captions-busy" instead). The commands and the run's thread are "viewing/file_captions/file_captions_run.h"
// and "viewing/file_captions/file_captions_body.h".
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/job_threads.h"
#include "core/records/guarded.h"
#include "engine/controls.h"

namespace tavro::app::core {
class App;
}  // namespace tavro::app::core

namespace tavro::app::viewing {

// FileCaptionsState: a run's stage; None before the first run.
enum class FileCaptionsState : std::uint8_t {
  None,
  Decoding,
  Loading,
  Running,
  Paused,
  Finishing,
  Done,
  Failed,
  Cancelled,
};

// file_captions_state_word: the stage as the pages read it ("" for None, "decoding", ...).
std::string_view file_captions_state_word(FileCaptionsState state);

struct FileCaptionsStatus {
  FileCaptionsState state = FileCaptionsState::None;
  double done = 0;                   // seconds decoded while decoding, then seconds captioned
  std::optional<double> seconds;     // the media's length: the header's, then the decoded one
  std::uint64_t cues = 0;            // subtitle cues kept so far
  std::optional<std::string> id;     // the subtitle set the run keeps
  std::optional<std::string> error;  // the word or text of a failed run
  double elapsed = 0;                // wall-clock seconds since the run began
  std::optional<double> left;        // estimated wall-clock seconds until the run ends
};

using SharedFileCaptionsStatus = std::shared_ptr<core::Guarded<FileCaptionsStatus>>;
// SharedSpeed: seconds of work per second of media, measured by the last run that ended normally.
using SharedSpeed = std::shared_ptr<core::Guarded<std::optional<double>>>;
// ControlsSlot: the run's live session's controls, present while that session runs.
using ControlsSlot = std::shared_ptr<core::Guarded<std::optional<engine::Controls>>>;

// FileCaptionsRun: made afresh at every accepted start and shared with the run's thread.
struct FileCaptionsRun {
  std::shared_ptr<std::atomic<bool>> cancel = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> paused = std::make_shared<std::atomic<bool>>(false);
  ControlsSlot controls = std::make_shared<core::Guarded<std::optional<engine::Controls>>>();
};

struct FileCaptions {
  SharedFileCaptionsStatus status = std::make_shared<core::Guarded<FileCaptionsStatus>>();
  SharedSpeed speed = std::make_shared<core::Guarded<std::optional<double>>>();
  core::Guarded<std::optional<FileCaptionsRun>> run;
  // threads: the runs' threads, each with its run's cancel flag; the exit raises them and joins the threads.
  base::JobThreads threads;
};

// file_captions: this App's record (one of AppState::features).
FileCaptions& file_captions(const core::App& app);

// file_captions_running: whether a run record is present (a media file is being captioned).
bool file_captions_running(const FileCaptions& record);

}  // namespace tavro::app::viewing
