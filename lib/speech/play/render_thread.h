// The render thread "tavro-earphones": plays an output queue on one device through a render stream in the
// device's own format, writing every free frame of the device buffer whenever the device has room or 100 ms
// have passed, until it is stopped or the device fails (then it sets the dead flag and ends).
//
//   auto thread = render_thread_start(playback, clock, device_id, queue, dead, hold);
//   if (!thread) return thread.error();      // OutputOpenError: which step failed, and why
//   thread->rate();                           // the device's rate: the queue's samples are at it
//   thread.reset();                           // stops and joins within one 100 ms wait
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <string>

#include "base/clock.h"
#include "base/thread.h"
#include "platform/playback.h"
#include "speech/play/output_queue.h"
#include "speech/speech_error.h"

namespace tavro::speech {

// render_step_error: "{step} in the device's own format: {text} (0x{code, eight lower-case hex digits})",
// busy when the device is held by another; white space at the end of the text is dropped.
OutputOpenError render_step_error(std::string_view step, const platform::PlaybackFailure& failure);

// RenderWake: what wakes the thread early: its stop flag, and the device's news of room.
struct RenderWake {
  std::mutex mutex;
  std::condition_variable changed;
  bool stop = false;
  bool room = false;
};

// RenderThread: a started thread. Destroying it stops and joins it.
class RenderThread {
 public:
  RenderThread(std::shared_ptr<RenderWake> wake, base::Thread thread, std::uint32_t rate);
  RenderThread(RenderThread&&) noexcept = default;
  RenderThread& operator=(RenderThread&&) = delete;
  ~RenderThread();

  std::uint32_t rate() const { return rate_; }

 private:
  std::shared_ptr<RenderWake> wake_;
  base::Thread thread_;
  std::uint32_t rate_;
};

// render_thread_start: starts the thread on the device and waits for its start report: the device's rate,
// or the failed step ("reading the device's format", "opening the device", "starting the device" with the
// step suffix; "the device's own format is not one Tavro writes"; "the output's thread ended").
std::expected<RenderThread, OutputOpenError> render_thread_start(std::shared_ptr<platform::AudioPlayback> playback,
                                                                 base::Clock& clock, const std::string& device_id,
                                                                 std::shared_ptr<OutputQueue> queue,
                                                                 std::shared_ptr<std::atomic<bool>> dead,
                                                                 std::shared_ptr<std::atomic<bool>> hold);

}  // namespace tavro::speech
