/*
 * Carries a run from its accepted start to its end. file_captions_start claims the record's single
 * run slot, resets the status and hands the body to a thread, which calls file_captions_run_end
 * when the body returns. Pause and cancel work on a copy of the run whose flags and controls are
 * shared with that thread. Wherever the status changes, file_captions_emit follows once its lock
 * is released.
 */
#include "viewing/file_captions/file_captions_run.h"

#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "base/thread.h"
#include "core/app.h"
#include "engine/controls.h"
#include "viewing/file_captions/file_captions_status.h"

namespace tavro::app::viewing {
namespace {

// run_present: the run record, copied (its parts are shared), when one exists.
std::optional<FileCaptionsRun> run_present(FileCaptions& record) { return record.run.copy(); }

}  // namespace

Result<void> file_captions_start(core::App& app, const std::filesystem::path& path, bool original,
                                 const RunServices& services) {
  if (app.state().settings_in_force().profile != "viewing")
    return fail(ErrorKind::InvalidInput, std::string(kNotViewing));
  FileCaptions& record = file_captions(app);
  const FileCaptionsRun run;
  // Looking and storing happen under one lock, so of two starts at once only one finds the slot
  // empty.
  const bool stored = record.run.with([&run](std::optional<FileCaptionsRun>& slot) noexcept {
    if (slot) return false;
    slot = run;
    return true;
  });
  if (!stored) return fail(ErrorKind::Unavailable, std::string(kBusy));
  // Only after the slot is won: a busy start must leave the status of the present run alone.
  record.status->replace(FileCaptionsStatus{.state = FileCaptionsState::Decoding});
  file_captions_emit(app, record.status);

  // Taken before the thread starts, so the measured speed covers decoding and loading as well.
  const base::SteadyTime began = app.clock().now();
  RunInputs inputs{app, path, original, run, record.status, record.speed};
  // The thread outlives this call, so path and run are held by value; the App and `record` are
  // references and must outlive the thread.
  std::function<void()> thread_body = [inputs = std::move(inputs), body = services.body, &record, began]() {
    const Result<void> end = body(inputs);
    file_captions_run_end(inputs.app, record, began, end);
  };
  auto started = services.thread_start ? services.thread_start(std::move(thread_body))
                                       : record.threads.start(&base::spawn_thread, {.name = "tavro-file-captions"},
                                                              run.cancel, std::move(thread_body));
  // No thread: nobody would end the run, so it ends here.
  if (!started) file_captions_run_end(app, record, began, fail(ErrorKind::Unavailable, started.error().message));
  return {};
}

void file_captions_run_end(core::App& app, FileCaptions& record, base::SteadyTime began, const Result<void>& end) {
  (void)record.run.take();
  const double wall = std::chrono::duration<double>(app.clock().now() - began).count();
  // Copied before the lock because the copy may throw, which would end the program inside the
  // noexcept callback; the move there cannot.
  std::string text = end ? std::string() : end.error().message;
  const std::optional<double> measured = record.status->with([&end, &text, wall](FileCaptionsStatus& status) noexcept {
    std::optional<double> speed;
    if (end) {
      status.state = FileCaptionsState::Done;
      status.left = 0.0;
      // 900 s of wall time for 600 s of media give 1.5. Without a length above 0 the earlier speed
      // stays.
      if (status.seconds && *status.seconds > 0) speed = wall / *status.seconds;
    } else if (text == kCancelledWord) {
      status.state = FileCaptionsState::Cancelled;
    } else {
      status.state = FileCaptionsState::Failed;
      status.error = std::move(text);
    }
    return speed;
  });
  // Guarded records are never held two at once: the speed is kept just after the status lock is let go.
  if (measured) record.speed->replace(measured);
  file_captions_emit(app, record.status);
}

void file_captions_pause(core::App& app, bool on) {
  FileCaptions& record = file_captions(app);
  const std::optional<FileCaptionsRun> run = run_present(record);
  if (!run) return;
  // Stored before the controls are tried: with no session yet the slot is empty, and this flag
  // alone keeps the request.
  run->paused->store(on);
  run->controls->with([on](std::optional<engine::Controls>& controls) noexcept {
    if (controls) engine::controls_set_paused(*controls, on);
  });
  record.status->with([on](FileCaptionsStatus& status) noexcept { status.state = pause_state(status.state, on); });
  file_captions_emit(app, record.status);
}

void file_captions_cancel(core::App& app) {
  if (const std::optional<FileCaptionsRun> run = run_present(file_captions(app))) run->cancel->store(true);
}

}  // namespace tavro::app::viewing
