// A file-captions run: the accepted start, the run's own thread (unnamed, never joined) and the end of the run.
// What the thread does between its start and its end is the run body, given by the caller: decoding the file
// and captioning it, or a test's script. The end takes the run record out (so that a live start may go again),
// sets the final stage, keeps a measured speed and tells the pages.
//
//   RunServices services{.body = captioning_body};
//   if (auto started = file_captions_start(app, path, original, services); !started) return ...;  // "busy"
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "base/clock.h"
#include "base/error.h"
#include "viewing/file_captions/file_captions.h"

namespace tavro::app::core {
class App;
}  // namespace tavro::app::core

namespace tavro::app::viewing {

// The refusals of a start, and the word a run ends with when it was cancelled.
inline constexpr std::string_view kNotViewing = "not-viewing";
inline constexpr std::string_view kBusy = "busy";
inline constexpr std::string_view kCancelledWord = "cancelled";

// RunInputs: what the run's thread is given; the shared parts are the record's own.
struct RunInputs {
  core::App& app;
  std::filesystem::path path;
  bool original = false;  // add the original under each caption
  FileCaptionsRun run;    // cancel, paused and the controls slot
  SharedFileCaptionsStatus status;
  SharedSpeed speed;
};

// RunBody: the run's work on its thread. Answers success when the run ended normally; otherwise an error whose
// text is kCancelledWord (cancelled) or the failure word or text. It keeps the status up to date and tells the
// pages of its progress (file_captions_emit); the end of the run is not its job.
using RunBody = std::function<Result<void>(const RunInputs& inputs)>;

// RunThreadStart: starts `thread_body` on a thread of its own; fails with the system's text.
using RunThreadStart = std::function<Result<void>(std::function<void()> thread_body)>;

struct RunServices {
  RunBody body;
  // thread_start: empty: the thread "tavro-file-captions", owned by the record's `threads` with the run's
  // cancel flag (the exit cancels and joins it).
  RunThreadStart thread_start;
};

// file_captions_start: with the profile "viewing" and no run present, stores a new run record, resets the status
// to "decoding" (every other field empty), sends "file-captions" and starts the run's thread with `services.body`.
// Fails with InvalidInput kNotViewing (nothing changes, nothing is sent) or Unavailable kBusy (the run and the
// status untouched). When the thread cannot start, the run ends at once as "failed" with the thread's error
// text (an event tells the pages) and the start still succeeds: its answer is the event's.
[[nodiscard]] Result<void> file_captions_start(core::App& app, const std::filesystem::path& path, bool original,
                                               const RunServices& services);

// file_captions_run_end: the end of a run begun at `began` (on the App's clock) that ended with `end`: takes the
// run out of `record` (the App's, handed to the run's thread at its start, so that an end while the App's
// records are being dropped never asks for them anew), then sets "done" (left 0; the speed becomes the run's wall-clock
// seconds per second of media when the status states a length above 0), "cancelled" (kCancelledWord) or "failed" with
// the error's text, and sends "file-captions".
void file_captions_run_end(core::App& app, FileCaptions& record, base::SteadyTime began, const Result<void>& end);

// file_captions_pause: while a run exists, sets its paused flag to `on`, pauses or resumes its live session when
// that runs, moves the stage as pause_state says and sends "file-captions"; without a run nothing happens.
void file_captions_pause(core::App& app, bool on);

// file_captions_cancel: while a run exists, raises its cancel flag; nothing is sent (the run's end tells).
void file_captions_cancel(core::App& app);

}  // namespace tavro::app::viewing
