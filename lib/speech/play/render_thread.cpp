/*
 * Plays the queue through a device in the device's own format, on a thread that opens the stream,
 * fills its buffer and keeps it filled. render_thread_start waits for that thread's report: the
 * rate once the stream runs, or the step that failed. After that the stream's callback sets `room`
 * to ask for more samples, and the RenderThread's destructor sets `stop` and joins. A failure
 * while playing is not reported as an error; it sets `dead` and ends the thread.
 */
#include "speech/play/render_thread.h"

#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

#include "base/channel.h"
#include "base/text.h"
#include "speech/play/frames.h"

namespace tavro::speech {
namespace {

using namespace std::chrono_literals;

using StartReport = std::expected<std::uint32_t, OutputOpenError>;

// The longest pause between two fills. Without a callback the thread still tries, so a stream that
// fails silently is noticed after about this time.
constexpr base::Duration kWait = 100ms;

// Renderer: the thread's side, from the first step to the end.
struct Renderer {
  std::shared_ptr<platform::AudioPlayback> playback;
  // Not owned: the clock has to outlive the thread, which ends when the RenderThread is destroyed.
  base::Clock* clock;
  std::string device_id;
  std::shared_ptr<OutputQueue> queue;
  std::shared_ptr<std::atomic<bool>> dead;
  std::shared_ptr<std::atomic<bool>> hold;
  std::shared_ptr<RenderWake> wake;

  FrameWriter writer;
  std::unique_ptr<platform::RenderStream> stream;
  std::vector<std::byte> buffer;  // one device buffer, made once

  // fill: every free frame of the device buffer, from the queue.
  platform::PlaybackResult<void> fill() {
    const std::uint32_t room = TAVRO_TRY(stream->room());
    if (room == 0) return {};
    // Never more than `buffer` holds, whatever the stream reports: with 4800 frames in the buffer
    // and 1200 free, 1200 are written.
    const std::size_t frames = std::min<std::size_t>(room, buffer.size() / writer.frame_bytes());
    std::span<std::byte> bytes(buffer.data(), frames * writer.frame_bytes());
    {
      std::lock_guard lock(queue->mutex);
      // Samples leave the queue under the lock, but the write to the device happens outside it, so
      // whoever queues speech does not wait for the device. Until then `writing` keeps handed_over
      // false although the queue may be empty.
      frames_write(writer, bytes, queue->samples, hold->load());
      queue->writing = true;
    }
    // A waiter is told the queue drained only once the samples are in the device's buffer: one told before
    // the write could close the device on the last of the speech.
    auto written = stream->write(bytes);
    {
      std::lock_guard lock(queue->mutex);
      // Reached after a failed write too; otherwise `writing` would stay set and handed_over could
      // not become true again.
      queue->writing = false;
      if (queue->samples.empty()) queue->drained.notify_all();
    }
    return written;
  }

  StartReport open() {
    auto format = playback->device_format(device_id);
    if (!format) return std::unexpected(render_step_error("reading the device's format", format.error()));
    auto chosen = frame_writer_for(*format);
    if (!chosen) return std::unexpected(OutputOpenError{"the device's own format is not one Tavro writes", false});
    writer = *chosen;
    // The callback holds only the wake state. Holding the renderer, which owns the stream, would
    // let the stream keep its own owner alive.
    auto opened = playback->open_render(device_id, *format, [w = wake] {
      std::lock_guard lock(w->mutex);
      w->room = true;
      w->changed.notify_all();
    });
    if (!opened) return std::unexpected(render_step_error("opening the device", opened.error()));
    stream = std::move(*opened);
    buffer.assign(static_cast<std::size_t>(stream->buffer_frames()) * writer.frame_bytes(), std::byte{0});
    // Filled once before the start, so that the device begins with the samples already queued.
    if (auto filled = fill(); !filled) return std::unexpected(render_step_error("opening the device", filled.error()));
    if (auto started = stream->start(); !started)
      return std::unexpected(render_step_error("starting the device", started.error()));
    return writer.rate;
  }

  void run() {
    for (;;) {
      {
        std::unique_lock lock(wake->mutex);
        if (wake->stop) return;
        clock->wait_for(lock, wake->changed, kWait, [&] { return wake->stop || wake->room; });
        if (wake->stop) return;
        // Cleared under the lock before the fill, so a callback that arrives during the fill sets
        // it again and the next wait returns at once. Clearing it afterwards would lose that
        // request.
        wake->room = false;
      }
      if (!fill()) {
        dead->store(true);
        return;
      }
    }
  }
};

}  // namespace

OutputOpenError render_step_error(std::string_view step, const platform::PlaybackFailure& failure) {
  char code[16];
  // Ten characters and the terminator fit the array: 0x11 becomes "0x00000011".
  std::snprintf(code, sizeof code, "0x%08x", failure.code);
  std::string message(step);
  message += " in the device's own format: ";
  message += base::trim(failure.text);
  message += " (";
  message += code;
  message += ")";
  return OutputOpenError{std::move(message), failure.busy};
}

RenderThread::RenderThread(std::shared_ptr<RenderWake> wake, base::Thread thread, std::uint32_t rate)
    : wake_(std::move(wake)), thread_(std::move(thread)), rate_(rate) {}

RenderThread::~RenderThread() {
  // Moving leaves `wake_` empty, so only the object that holds the thread stops and joins it.
  if (!wake_) return;  // moved from
  {
    std::lock_guard lock(wake_->mutex);
    wake_->stop = true;
    wake_->changed.notify_all();
  }
  thread_.join();
}

std::expected<RenderThread, OutputOpenError> render_thread_start(std::shared_ptr<platform::AudioPlayback> playback,
                                                                 base::Clock& clock, const std::string& device_id,
                                                                 std::shared_ptr<OutputQueue> queue,
                                                                 std::shared_ptr<std::atomic<bool>> dead,
                                                                 std::shared_ptr<std::atomic<bool>> hold) {
  auto wake = std::make_shared<RenderWake>();
  auto [report, reports] = base::bounded_channel<StartReport>(0);
  auto renderer = std::make_shared<Renderer>(
      Renderer{std::move(playback), &clock, device_id, std::move(queue), std::move(dead), std::move(hold), wake});
  // Opening runs here and not in the caller, so one thread makes the open, fill and start calls on
  // the stream.
  auto thread = base::spawn_thread({.name = "tavro-earphones"}, [renderer, report = std::move(report)]() mutable {
    StartReport opened = renderer->open();
    const bool started = opened.has_value();
    (void)report.send(std::move(opened));  // an opener that is gone no longer asks
    report.reset();
    if (started) renderer->run();
  });
  if (!thread) return std::unexpected(OutputOpenError{thread.error().message, false});
  // Blocks until the device is open or has failed, so the caller gets a running output or the
  // reason.
  auto received = reports.recv();
  if (!received) {
    thread->join();
    return std::unexpected(OutputOpenError{"the output's thread ended", false});
  }
  if (!*received) {
    // No RenderThread exists yet to join it, so a failed start joins the thread itself.
    thread->join();
    return std::unexpected(std::move(received->error()));
  }
  return RenderThread(std::move(wake), std::move(*thread), **received);
}

}  // namespace tavro::speech
