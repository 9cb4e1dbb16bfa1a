/*
 * Captures the webcam on a thread of its own and hands pictures to the frame loop through
 * WebcamShared, which both sides own jointly. The thread chooses and opens a device, then reads
 * until the stop flag is raised or a read fails. A new picture replaces an untaken one, so a slow
 * loop skips pictures instead of falling behind. The ended flag does not empty the slot, so the
 * last picture can still be taken after a failure.
 */
#include "camera/webcam_capture.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "base/unicode.h"
#include "camera/frame_layout.h"

namespace tavro::camera {

Result<std::vector<platform::WebcamNode>> webcam_devices(platform::Webcams& webcams) {
  std::vector<platform::WebcamNode> nodes = TAVRO_TRY(webcams.devices());
  // Left in the list, the program's own output could become the default choice, index 0.
  std::erase_if(nodes, [](const platform::WebcamNode& node) { return node.name == kCameraLabel; });
  return nodes;
}

std::optional<std::size_t> webcam_choose(std::span<const platform::WebcamNode> devices,
                                         const std::optional<std::string>& wanted) {
  if (devices.empty()) return std::nullopt;
  if (!wanted) return 0;
  const std::string lowered = base::to_lower(*wanted);
  // `needle` is a view into `lowered`, which must therefore stay alive as a named variable.
  const std::string_view needle = base::trim_white_space(lowered);
  if (needle.empty()) return 0;
  for (std::size_t i = 0; i < devices.size(); ++i) {
    if (base::to_lower(devices[i].name).find(needle) != std::string::npos) return i;
  }
  return 0;
}

std::uint64_t webcam_mode_score(const platform::WebcamMode& mode) {
  const std::uint64_t pixels = std::uint64_t{mode.width} * mode.height;
  // 640 x 480 is 614,400 pixels short and costs 1,228,800; 1920 x 1080 is 1,152,000 over and costs
  // just that, so it wins narrowly. The two branches also keep the unsigned subtraction from
  // wrapping.
  std::uint64_t score = pixels < kBestPixels ? 2 * (kBestPixels - pixels) : pixels - kBestPixels;
  // The product is taken in 32 bits, as the rate's parts are.
  const bool slow = mode.rate_den == 0 || mode.rate_num < static_cast<std::uint32_t>(24u * mode.rate_den);
  // 30000/1001 is fast enough, as 24 * 1001 = 24,024, but 24000/1001 counts as slow. The penalty
  // exceeds the most that missing pixels can cost, 2 * 921,600 = 1,843,200, so a fast mode of at
  // most 1280 x 720 pixels beats every slow one.
  if (slow) score += kSlowPenalty;
  return score;
}

std::optional<platform::WebcamMode> webcam_best_type(std::span<const platform::WebcamMode> modes) {
  std::optional<platform::WebcamMode> best;
  std::uint64_t best_score = 0;
  for (const platform::WebcamMode& mode : modes) {
    const std::uint64_t score = webcam_mode_score(mode);
    if (!best || score < best_score) {
      best = mode;
      best_score = score;
    }
  }
  return best;
}

Result<std::optional<Webcam>> webcam_open(platform::Webcams& webcams, const std::optional<std::string>& wanted) {
  const std::vector<platform::WebcamNode> devices = TAVRO_TRY(webcam_devices(webcams));
  const std::optional<std::size_t> chosen = webcam_choose(devices, wanted);
  if (!chosen) return std::optional<Webcam>();
  const platform::WebcamNode& device = devices[*chosen];
  // A device that cannot list its modes is opened in its own.
  const auto modes = webcams.modes(device.node);
  const std::optional<platform::WebcamMode> mode =
      modes ? webcam_best_type(*modes) : std::optional<platform::WebcamMode>();
  std::unique_ptr<platform::WebcamStream> stream = TAVRO_TRY(webcams.open(device.node, mode));
  // The size is taken from the opened stream, since the requested mode may be absent.
  const platform::WebcamOutput output = stream->output();
  if (output.width == 0 || output.height == 0) {
    return fail(ErrorKind::Unsupported, "the webcam reports no picture size");
  }
  return std::optional<Webcam>(Webcam{device.name, std::move(stream), output.width, output.height, output.stride});
}

void copy_rows(const std::uint8_t* source, std::ptrdiff_t stride, std::uint32_t width, std::uint32_t height,
               std::span<std::uint8_t> destination) {
  const std::size_t row = std::size_t{width} * 4;
  // A width of 0 would otherwise divide by zero in the next step.
  if (row == 0) return;
  // Only whole rows count: at width 2 a row is 8 bytes, so a 20-byte destination gets at most two.
  const std::size_t rows = std::min<std::size_t>(height, destination.size() / row);
  for (std::size_t y = 0; y < rows; ++y) {
    std::copy_n(source + static_cast<std::ptrdiff_t>(y) * stride, row, destination.data() + y * row);
  }
}

Result<std::optional<WebcamFrame>> webcam_read_frame(Webcam& webcam) {
  const auto picture = TAVRO_TRY(webcam.stream->read(kReadWait));
  if (!picture) return std::optional<WebcamFrame>();
  WebcamFrame frame{webcam.width, webcam.height,
                    std::vector<std::uint8_t>(std::size_t{webcam.width} * 4 * webcam.height, 0)};
  const std::size_t row = std::size_t{webcam.width} * 4;
  // Widening to 64 bits first gives even the lowest 32-bit stride a valid absolute value. In the
  // size check below the last row needs no padding: 3 rows of 8 bytes at pitch 12 need 32 bytes,
  // not 36.
  const std::size_t pitch = static_cast<std::size_t>(std::abs(static_cast<std::int64_t>(webcam.stride)));
  // The rows must all lie in the buffer; else the frame stays black.
  if (pitch >= row && picture->size() >= pitch * (webcam.height - 1) + row) {
    // A negative stride means the bottom row is stored first. Reading starts at the last stored
    // row and steps back, for 3 rows at pitch 12 from byte 24 to 12 to 0, which turns the picture
    // upright.
    if (webcam.stride < 0) {
      copy_rows(picture->data() + pitch * (webcam.height - 1), -static_cast<std::ptrdiff_t>(pitch), webcam.width,
                webcam.height, frame.bytes);
    } else {
      copy_rows(picture->data(), static_cast<std::ptrdiff_t>(pitch), webcam.width, webcam.height, frame.bytes);
    }
  }
  return std::optional<WebcamFrame>(std::move(frame));
}

void webcam_thread_main(platform::Webcams& webcams, WebcamShared& shared, const std::optional<std::string>& wanted) {
  auto opened = webcam_open(webcams, wanted);
  if (!opened || !*opened) {
    shared.ended.store(true);
    return;
  }
  Webcam webcam = std::move(**opened);
  {
    std::lock_guard lock(shared.name_mutex);
    shared.name = webcam.name;
  }
  while (!shared.stop.load()) {
    auto frame = webcam_read_frame(webcam);
    if (!frame) {
      shared.ended.store(true);
      break;
    }
    // An empty read is no failure; going round again looks at the stop flag.
    if (!*frame) continue;
    std::optional<WebcamFrame> dropped;  // freed after the lock
    {
      std::lock_guard lock(shared.frame_mutex);
      dropped = std::exchange(shared.frame, std::move(*frame));
    }
  }
}

Result<WebcamCapture> webcam_capture_start(platform::Webcams& webcams, base::Clock& clock,
                                           std::optional<std::string> wanted) {
  auto shared = std::make_shared<WebcamShared>();
  // The lambda holds its own shared pointer, so the shared state lives as long as the thread needs
  // it; `webcams` is only referenced.
  auto thread = base::spawn_thread({.name = "tavro-webcam"}, [&webcams, shared, wanted = std::move(wanted)] {
    // The webcam is a local of this call, so it is destroyed before `done` is set, and whoever
    // sees `done` knows the stream is closed.
    webcam_thread_main(webcams, *shared, wanted);
    {
      // Setting `done` under the mutex keeps the stopping side from testing it and then missing
      // the notification before it sleeps.
      std::lock_guard lock(shared->done_mutex);
      shared->done = true;
    }
    shared->done_changed.notify_all();
  });
  if (!thread) return fail(thread.error().kind, "the webcam thread could not start");
  return WebcamCapture{&clock, std::move(shared), std::move(*thread)};
}

void webcam_capture_stop(WebcamCapture&& capture) {
  if (capture.shared) {
    WebcamShared& shared = *capture.shared;
    shared.stop.store(true);
    std::unique_lock lock(shared.done_mutex);
    capture.clock->wait_until(lock, shared.done_changed, base::SteadyTime::max(), [&shared] { return shared.done; });
  }
  // `done` is set just before the thread function returns, so the join is still needed but should
  // be brief.
  capture.thread.join();
  capture.shared.reset();
}

std::optional<WebcamFrame> webcam_take_frame(WebcamCapture& capture) {
  std::lock_guard lock(capture.shared->frame_mutex);
  // Moving the picture out alone would leave the optional engaged; the exchange empties it, so
  // each picture is handed out once.
  return std::exchange(capture.shared->frame, std::nullopt);
}

std::optional<std::string> webcam_name(const WebcamCapture& capture) {
  std::lock_guard lock(capture.shared->name_mutex);
  return capture.shared->name;
}

// A requested stop alone does not set this flag.
bool webcam_ended(const WebcamCapture& capture) { return capture.shared->ended.load(); }

}  // namespace tavro::camera
