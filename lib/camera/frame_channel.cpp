/*
 * Drives one loopback device as the camera's output: finds and attaches it, publishes whole
 * frames, and tracks when a reader was last seen. The writer inside FrameSection is the shared
 * state: while it is set the section is open, and once it is reset, publishing reports the device
 * as gone and looking for readers does nothing. Call frame_reader_look before
 * frame_reader_present, which judges just the instant noted.
 */
#include "camera/frame_channel.h"

#include <chrono>

#include "camera/source/source_setup.h"

namespace tavro::camera {

namespace {

std::unexpected<Error> open_failed(std::string_view node, const std::string& text) {
  return fail(ErrorKind::NotFound, "open " + std::string(node) + ": " + text);
}

}  // namespace

Result<FrameSection> frame_section_open(platform::LoopbackCamera& camera, std::string_view label) {
  auto node = camera.find(label);
  if (!node) return open_failed(label, node.error().message);
  const platform::VideoFormat format{
      .width = WIDTH, .height = HEIGHT, .pixels = platform::PixelFormat::Nv12, .bytes_per_line = WIDTH};
  auto writer = camera.attach(*node, format, camera_source_reader_setup());
  if (!writer) {
    if (writer.error().failure == platform::AttachFailure::OtherFormat) {
      return fail(ErrorKind::Unavailable, std::string(kOtherLayout));
    }
    return open_failed(*node, writer.error().text);
  }
  FrameSection section{.node = std::move(*node), .writer = std::move(*writer), .reader_seen = std::nullopt};
  const auto plain = std::make_unique<Nv12Frame>();
  plain_frame_fill(*plain);
  // On failure section goes out of scope here, and dropping its writer detaches the device again.
  if (!section.writer->write_frame(*plain)) return fail(ErrorKind::Io, std::string(kMapFailed));
  return section;
}

// The parameter is a reference, so the reset empties the caller's own section and leaves its node
// and reader_seen as they were.
void frame_section_close(FrameSection&& section) { section.writer.reset(); }

Result<void> frame_publish(FrameSection& section, const Nv12Frame& frame) {
  if (!section.writer) return fail(ErrorKind::NotFound, std::string(kDeviceGone));
  auto written = section.writer->write_frame(frame);
  if (written) return {};
  if (written.error().kind == ErrorKind::NotFound) return fail(ErrorKind::NotFound, std::string(kDeviceGone));
  return fail(ErrorKind::Io, "write the camera frame: " + written.error().message);
}

void frame_reader_look(FrameSection& section, const base::Clock& clock) {
  if (!section.writer) return;
  const std::optional<std::uint32_t> readers = section.writer->readers();
  // With 0 readers the earlier instant stays, so presence runs out by itself.
  if (!readers || *readers > 0) section.reader_seen = clock.now();
}

bool frame_reader_present(std::optional<base::SteadyTime> seen, base::SteadyTime now) {
  if (!seen) return false;
  if (*seen >= now) return true;
  // Whole milliseconds, as the readers' signal is counted.
  return std::chrono::duration_cast<std::chrono::milliseconds>(now - *seen).count() <= kReaderGoneMs;
}

}  // namespace tavro::camera
