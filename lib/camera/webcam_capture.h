// The webcam behind the caption: a capture thread that opens the user's webcam (chosen by part of its name,
// never this program's own camera) and keeps handing the newest picture to the frame loop through a
// one-picture slot. When there is no webcam, or it fails, the ended flag says so and the loop shows its plain
// frame.
//
//   auto capture = webcam_capture_start(webcams, clock, wanted);   // wanted: part of a name, or none
//   if (auto frame = webcam_take_frame(*capture)) image_fit_cover(canvas, *frame);
//   else if (webcam_ended(*capture)) canvas.fill(kCanvasBlue, kCanvasGreen, kCanvasRed);
//   webcam_capture_stop(std::move(*capture));                     // waits for the read in progress
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/error.h"
#include "base/stop_flag.h"
#include "base/thread.h"
#include "camera/compose.h"
#include "platform/webcams.h"

namespace tavro::camera {

// kReadWait: the longest a read waits, so that a stop is seen between reads.
inline constexpr base::Duration kReadWait = std::chrono::milliseconds(100);
// kBestPixels: the picture size every mode is measured against, 1280 x 720.
inline constexpr std::uint64_t kBestPixels = 921'600;
// kSlowPenalty: what a mode below 24 frames a second costs on top.
inline constexpr std::uint64_t kSlowPenalty = 3'686'400;

// WebcamFrame: one picture, width x height pixels of B, G, R and a byte of no meaning, packed rows top down.
using WebcamFrame = BgraImage;

// Webcam: an opened webcam, owned by the capture thread.
struct Webcam {
  std::string name;
  std::unique_ptr<platform::WebcamStream> stream;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t stride = 0;
};

// webcam_devices: the capture devices without this program's own camera (named exactly kCameraLabel).
[[nodiscard]] Result<std::vector<platform::WebcamNode>> webcam_devices(platform::Webcams& webcams);

// webcam_choose: the index of the device to open: with a wanted text that is not blank once lower-cased and
// trimmed, the first whose lower-cased name contains it; else (or without a match) 0. None for no devices.
std::optional<std::size_t> webcam_choose(std::span<const platform::WebcamNode> devices,
                                         const std::optional<std::string>& wanted);

// webcam_mode_score: how far a mode is from 1280 x 720 at 24 frames a second or more (lower is better): the
// pixels beyond 921,600, or twice those missing below it, and kSlowPenalty more when it is slower than 24
// (a denominator of 0 counts as slow).
std::uint64_t webcam_mode_score(const platform::WebcamMode& mode);

// webcam_best_type: the mode with the lowest score; ties keep the earlier one. None for no modes.
std::optional<platform::WebcamMode> webcam_best_type(std::span<const platform::WebcamMode> modes);

// webcam_open: the chosen device opened in its best mode; none when there is no device. Fails when listing or
// opening fails, or when the device reports a picture of width or height 0.
[[nodiscard]] Result<std::optional<Webcam>> webcam_open(platform::Webcams& webcams,
                                                        const std::optional<std::string>& wanted);

// copy_rows: rows of width x 4 bytes from `source` (rows `stride` bytes apart, negative going up) packed into
// `destination`, as many as `height` gives and `destination` holds whole.
void copy_rows(const std::uint8_t* source, std::ptrdiff_t stride, std::uint32_t width, std::uint32_t height,
               std::span<std::uint8_t> destination);

// webcam_read_frame: the next picture, upright and packed; none when nothing came within kReadWait; a picture
// shorter than the webcam's rows gives a black frame. Fails when the device fails or has gone.
[[nodiscard]] Result<std::optional<WebcamFrame>> webcam_read_frame(Webcam& webcam);

// WebcamShared: what the capture thread and the frame loop share; each slot is locked only for a swap or copy.
struct WebcamShared {
  base::StopFlag stop{false};
  std::mutex frame_mutex;
  std::optional<WebcamFrame> frame;  // the newest picture not taken yet
  std::mutex name_mutex;
  std::optional<std::string> name;  // the opened webcam's name
  std::atomic<bool> ended{false};   // no webcam, it could not open, or it stopped delivering; stays set
  std::mutex done_mutex;
  std::condition_variable done_changed;
  bool done = false;  // the thread has closed the webcam and is ending
};

// WebcamCapture: a running capture, owned by the frame loop.
struct WebcamCapture {
  base::Clock* clock = nullptr;
  std::shared_ptr<WebcamShared> shared;
  base::Thread thread;
};

// webcam_thread_main: the capture thread's body: opens the webcam and reads until the stop flag is raised or
// the webcam fails (then the ended flag is set).
void webcam_thread_main(platform::Webcams& webcams, WebcamShared& shared, const std::optional<std::string>& wanted);

// webcam_capture_start: a capture thread for `wanted`. Fails when the thread cannot start. `webcams` and
// `clock` must outlive the capture.
[[nodiscard]] Result<WebcamCapture> webcam_capture_start(platform::Webcams& webcams, base::Clock& clock,
                                                         std::optional<std::string> wanted);

// webcam_capture_stop: raises the stop flag and waits for the thread (it ends after its read in progress). The
// wait is on the capture's clock, so that a test's clock sees the caller waiting while the read runs out.
void webcam_capture_stop(WebcamCapture&& capture);

// webcam_take_frame: the newest picture, leaving the slot empty. webcam_name: the opened webcam's name.
// webcam_ended: the ended flag.
std::optional<WebcamFrame> webcam_take_frame(WebcamCapture& capture);
std::optional<std::string> webcam_name(const WebcamCapture& capture);
bool webcam_ended(const WebcamCapture& capture);

}  // namespace tavro::camera
