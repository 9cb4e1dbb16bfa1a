// The caption worker: the body of "tavro-transcribe", the one receiver of the session's command channel in
// sessions that run no translation worker. It turns each finished line into the "line" event and its companions,
// keeps the speakers' names, hands lines to the notes thread, to the other side's thread and to device
// refinement, and answers the requests that need a translation model with fixed refusals.
//
//   services.caption_worker = std::make_shared<LiveCaptionWorker>();
//   // the session start-up runs caption_worker_run(...) on "tavro-transcribe"
//
// The loop receives with a 200 ms limit, so that the stop gate is looked at even while nothing comes: a Stop is
// acted on once listening has ended, or 8 s after it (20 s after a LongFinish). The worker ends when the
// shutdown flag rises, the command channel closes, or an event it must send cannot be sent; a thread it needs that
// cannot start ends it with a failed status ("internal error in captions: ..."), the shutdown flag raised. Either
// way it first closes the other side's channel and joins that thread, then the notes thread.
#pragma once

#include <chrono>

#include "base/clock.h"
#include "engine/services/caption_worker.h"

namespace tavro::engine {

// kCaptionReceiveWait: the longest wait for one command.
inline constexpr std::chrono::milliseconds kCaptionReceiveWait{200};

class LiveCaptionWorker final : public CaptionWorker {
 public:
  // LiveCaptionWorker: `clock` (which must outlive the worker) times the receives, the stop gate and the speaker
  // waits.
  explicit LiveCaptionWorker(base::Clock& clock = base::system_clock()) : clock_(clock) {}

  void caption_worker_run(base::Receiver<Command> work, std::optional<base::Receiver<SpeakerUpdate>> speaker_labels,
                          bool naming_voices, bool naming_names, CaptionContext context, base::Sender<Event> events,
                          SharedFlag stop) override;

 private:
  base::Clock& clock_;
};

}  // namespace tavro::engine
