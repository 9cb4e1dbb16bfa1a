// The watcher: a long-lived thread, "tavro-watch", that listens to an audio source outside any session and
// tells the application when someone starts or stops speaking and what happens to the input (started,
// stopped, waiting for the recording permission, failing to open). A voice detector's speech flag feeds a
// speech segmenter; the segmenter's state is shared as one byte, and its changes come as reports.
//
//   auto watch = spawn_watch_thread(AudioSource{}, watch_segmenter_config(minutes), vad::kSegmenterIdle,
//                                   {.capture = capture});
//   if (!watch) return report(watch.error().message);   // "failed to start the watcher thread: ..."
//   auto reader = watch_reader(*watch);                  // for another part of the application
//   while (auto report = reader.reports.try_recv()) show(*report);
//   if (watch_state(reader) == vad::kSegmenterSpeaking) ...;
//   watch_demote(watch->commands);                       // the end of this speech goes unreported
//   // dropping the handle stops and joins the thread
//
// The thread reopens its input once a second after a failure or an end, and notices the stop flag within
// about a second (its longest waits are a 100 ms read and those 1-second pauses).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/channel.h"
#include "base/clock.h"
#include "base/error.h"
#include "base/thread.h"
#include "engine/services/audio_input.h"
#include "engine/shared_values.h"
#include "engine/threads/engine_thread.h"
#include "vad/segmenter.h"
#include "vad/voice_detector.h"

namespace tavro::engine {

// WatchReportKind: the reports, with their numbers.
enum class WatchReportKind : std::uint8_t {
  InputStarted = 0,   // text: the input's name (the device, "recording" or "phones")
  Problem = 1,        // text: what happened to the input
  SpeechStarted = 2,  // no text
  SpeechEnded = 3,    // no text
  Failed = 4,         // text: the error that stopped the watcher
};

struct WatchReport {
  WatchReportKind kind = WatchReportKind::Problem;
  std::string text;

  friend bool operator==(const WatchReport&, const WatchReport&) = default;
};

// WatchCommand: Begin (0) puts the segmenter into speaking state 1 unless it is there, clearing its counters,
// without a report; Demote (1) turns state 1 into 2, so that the end of this speech is not reported.
enum class WatchCommand : std::uint8_t { Begin = 0, Demote = 1 };

// WatchStateByte: the segmenter's state, written by the thread and read by anyone without a lock.
using WatchStateByte = std::shared_ptr<std::atomic<std::uint8_t>>;

// The texts of the Problem reports the watcher makes itself.
inline constexpr std::string_view kWatchInputEnded = "audio capture stopped; restarting it";
inline constexpr std::string_view kWatchPermissionWait = "waiting for permission to record (";

// VoiceDetectorMaker: builds the watcher's voice detector (threshold 0.5, 300 and 100 ms, limits 1000 and
// 12000 ms); a test scripts one.
using VoiceDetectorMaker = std::function<Result<vad::VoiceDetector>()>;

// silero_voice_detector: voice_detector_new with those settings.
[[nodiscard]] Result<vad::VoiceDetector> silero_voice_detector();

// WatchServices: what the watcher uses of the program.
struct WatchServices {
  std::shared_ptr<AudioCapture> capture;  // opens the input
  VoiceDetectorMaker make_detector = silero_voice_detector;
  base::Clock* clock = &base::system_clock();  // its 1-second pauses
  std::shared_ptr<ThreadStarter> threads = system_thread_starter();
};

// WatchInputs: what the thread's body owns.
struct WatchInputs {
  base::Receiver<WatchCommand> commands;
  base::Sender<WatchReport> reports;
  vad::SpeechSegmenter segmenter;
  AudioSource source;
  WatchStateByte state;
  SharedFlag stop;
};

// watch_thread_body: the loop of "tavro-watch". Returns when the stop flag is found raised at the top of a
// pass, when a speech report cannot be delivered, or when no voice detector can be built (after a Failed
// report with the error's text).
void watch_thread_body(WatchInputs inputs, const WatchServices& services);

// Watch: the application's handle. Dropping it stops and joins the thread (watch_stop).
class Watch {
 public:
  Watch() = default;
  Watch(Watch&&) noexcept = default;
  Watch& operator=(Watch&& other) noexcept;
  ~Watch();

  base::Sender<WatchCommand> commands;
  base::Receiver<WatchReport> reports;
  SharedFlag stop;
  WatchStateByte state;
  base::Thread thread;
};

// WatchReader: a second receiver of the same reports (each report reaches one of them) and the state byte;
// it may outlive the handle: it then sees the channel closed and the last state.
struct WatchReader {
  base::Receiver<WatchReport> reports;
  WatchStateByte state;
};

// watch_segmenter_config: start after 1,500 ms voiced within 4,000 ms; end after `minutes` of silence (at
// most 60; 0 counts as 1).
vad::SegmenterConfig watch_segmenter_config(std::uint32_t minutes);

// spawn_watch_thread: starts "tavro-watch" over `source` with a segmenter of `config` in `initial_state`.
// Fails with Unavailable "failed to start the watcher thread: {the start's error}" when the thread cannot be
// started (nothing runs then).
[[nodiscard]] Result<Watch> spawn_watch_thread(AudioSource source, vad::SegmenterConfig config,
                                               std::uint8_t initial_state, WatchServices services);

// watch_state: the state byte as 1 or 2, and 0 for any other value.
std::uint8_t watch_state(const Watch& watch);
std::uint8_t watch_state(const WatchReader& reader);

// watch_reader: a reader of the handle's reports and state.
WatchReader watch_reader(const Watch& watch);

// watch_begin / watch_demote: send WatchCommand Begin / Demote on a watcher's command sender (the handle's,
// or a copy of it kept by whoever follows the watcher); dropped silently once the thread has ended.
void watch_begin(base::Sender<WatchCommand>& commands);
void watch_demote(base::Sender<WatchCommand>& commands);

// watch_stop: raises the stop flag and joins the thread, if there is one; what ended the thread is dropped.
void watch_stop(Watch& watch);

}  // namespace tavro::engine
