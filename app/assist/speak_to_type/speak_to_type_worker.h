// The speak-to-type worker: one long-lived thread ("tavro-typing") that owns every speak-to-type state, takes
// each input as a SpeakToTypeMessage, runs the session its runs share (started on demand, kept warm, released
// after a minute of idleness), turns the session's records into lines, a draft and a preview, and shows each
// step in the indicator ("assist/speak_to_type/speak_to_type_view.h").
//
//   SpeakToTypeWorker worker(app, runs, own_sender);
//   speak_to_type_on_event(worker, receiver, closing);   // the thread's body: until the channel closes
//
// The page commands, the shortcut handler and the runs' threads only send messages; the worker's timers run on
// the App's clock with the resolution of its 100 ms receive.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "assist/speak_to_type/speak_to_type_runs.h"
#include "base/clock.h"
#include "base/thread.h"
#include "core/state/speak_to_type_handle.h"
#include "platform/window_manager.h"

namespace tavro::app::core {
class App;
}  // namespace tavro::app::core

namespace tavro::app::assist {

// RunState: where a run stands.
enum class RunState : std::uint8_t { Idle = 0, Listening = 1, Finishing = 2, Preview = 3 };

struct SpeakToTypeLine {
  std::uint64_t id = 0;
  std::string text;
  friend bool operator==(const SpeakToTypeLine&, const SpeakToTypeLine&) = default;
};

// SpeakToTypeSession: the session the runs share: the language it was started for, its run (stop flag, Controls
// slot, generation) and its thread.
struct SpeakToTypeSession {
  std::string language;
  SpeakToTypeRun run;
  base::Thread thread;
};

// SpeakToTypeKey: one of the indicator's global keys, and whether the worker holds it now.
struct SpeakToTypeKey {
  const char* text;
  bool registered = false;
};

// The waits of a run.
inline constexpr base::Duration kFinishQuiet = std::chrono::milliseconds(1200);
inline constexpr base::Duration kFinishLimit = std::chrono::seconds(12);
inline constexpr base::Duration kRewriteLimit = std::chrono::seconds(20);
inline constexpr base::Duration kPreviewLimit = std::chrono::seconds(60);
inline constexpr base::Duration kIdleRelease = std::chrono::seconds(60);
// How long the outcomes stay up.
inline constexpr base::Duration kShowCancelled = std::chrono::milliseconds(1400);
inline constexpr base::Duration kShowNothing = std::chrono::milliseconds(2200);
inline constexpr base::Duration kShowNotReady = std::chrono::milliseconds(3600);
inline constexpr base::Duration kShowFailed = std::chrono::seconds(6);
inline constexpr base::Duration kShowDone = std::chrono::seconds(8);
inline constexpr base::Duration kShowUndone = std::chrono::milliseconds(1400);
// kUndoWindow: how long after an insertion Escape or Undo takes it back.
inline constexpr base::Duration kUndoWindow = std::chrono::seconds(8);

// SpeakToTypeUndo: an insertion that can still be taken back: until when, and the window it went into (none
// when the run started without a foreground window).
struct SpeakToTypeUndo {
  base::SteadyTime deadline;
  std::optional<platform::WindowId> target;
};

// event_text: the record's trimmed "target", or when that is empty its trimmed "source"; "" for missing or
// non-string values. event_what: the trimmed "what".
std::string event_text(const nlohmann::json& record);
std::string event_what(const nlohmann::json& record);

class SpeakToTypeWorker {
 public:
  // SpeakToTypeWorker: idle, no target, no undo, no session, hold mode and polite; `own` is the sender its runs
  // get.
  SpeakToTypeWorker(core::App& app, SpeakToTypeRuns runs, core::SpeakToTypeSender own);
  // ~SpeakToTypeWorker: speak_to_type_release.
  ~SpeakToTypeWorker();
  SpeakToTypeWorker(const SpeakToTypeWorker&) = delete;
  SpeakToTypeWorker& operator=(const SpeakToTypeWorker&) = delete;

  // on_message: the dispatch of one message.
  void on_message(core::SpeakToTypeMessage message);
  // timers: finishing, the rewrite timeout, the preview's expiry, the undo's expiry, the indicator's close and the
  // idle release, in this order, with the time read once.
  void timers();
  // idle_release: when idle and the release time has passed, the session goes (the loop's first step).
  void idle_release();
  // speak_to_type_release: the session's stop flag raised and its thread waited for; listening, what and slow cleared.
  void speak_to_type_release();

  // --- what the indicator shows (speak_to_type_view.cpp) ---
  // speak_to_type_render: the running view (phase, text, draft, what, rewriting); nothing while idle.
  void speak_to_type_render();
  // speak_to_type_emit: `view` with the settings' additions into the view slot and to the window "typing" (made when
  // missing); the indicator closes `close_after` later (zero: it stays).
  void speak_to_type_emit(nlohmann::json view, base::Duration close_after);
  // speak_to_type_keys: Escape held while a run is active or an undo can be made, Enter and Tab during the preview.
  void speak_to_type_keys();

  // For tests: where the worker stands.
  RunState run_state() const { return run_state_; }
  const std::vector<SpeakToTypeLine>& lines() const { return lines_; }
  std::optional<std::uint64_t> session_generation() const {
    return session_ ? std::optional(session_->run.generation) : std::nullopt;
  }
  bool listening() const { return listening_; }

 private:
  bool active() const { return run_state_ != RunState::Idle; }
  void clear_run();
  // end_run: idle, the run cleared, released a minute later.
  void end_run();
  void start_run();
  bool start_session(const settings::Settings& settings);
  void drop_detached();
  std::optional<engine::Controls> speak_to_type_controls() const;
  void on_record(const nlohmann::json& record, std::uint64_t generation);
  void on_session_ended(std::uint64_t generation);
  void speak_to_type_finish();
  void speak_to_type_cancel();
  void speak_to_type_tone_switch();
  // speak_to_type_insert_text: the preview (not while a line is rewritten) ends the run and goes into the run's
  // window, as one line, by the settings' mode; "done" offers the undo, "failed" carries the text.
  void speak_to_type_insert_text();
  // speak_to_type_undo: the undo record taken out; within its time, Ctrl+Z into the window it went into.
  void speak_to_type_undo();
  void speak_to_type_fail(std::string_view code, const nlohmann::json& extra);
  std::string joined() const;

  core::App& app_;
  SpeakToTypeRuns runs_;
  core::SpeakToTypeSender own_;
  base::Clock& clock_;

  std::optional<platform::WindowId> target_;
  std::optional<SpeakToTypeUndo> undo_;
  std::vector<SpeakToTypeLine> lines_;
  std::vector<std::uint64_t> rewriting_;
  std::optional<SpeakToTypeLine> draft_;
  std::optional<std::string> what_;
  bool listening_ = false;
  bool slow_ = false;
  RunState run_state_ = RunState::Idle;
  std::optional<base::SteadyTime> finishing_since_, last_record_at_, rewrite_since_;
  std::string separator_ = " ";
  std::optional<SpeakToTypeSession> session_;
  std::uint64_t generation_ = 0;
  std::optional<base::SteadyTime> preview_until_, release_at_, close_at_;
  bool toggle_ = false;
  bool polite_ = true;
  SpeakToTypeKey keys_[3] = {{"Escape"}, {"Enter"}, {"Tab"}};
};

// speak_to_type_on_event: the worker's loop over `receiver`: the idle release, a receive of up to 100 ms, the
// message's dispatch, the timers; it ends when the channel is closed or `closing` rose, releasing the session.
void speak_to_type_on_event(SpeakToTypeWorker& worker, core::SpeakToTypeReceiver& receiver,
                            const std::atomic<bool>& closing, base::Clock& clock);

}  // namespace tavro::app::assist
