// The capture half of the kernel stand-in: a webcam's node as a UVC driver answers it.
#include <sys/mman.h>

#include <fstream>

#include "fakes/v4l2/fake_v4l2_kernel.h"
#include "fakes/v4l2/fake_v4l2_state.h"

namespace tavro::fakes {
namespace {

// The most buffers one VIDIOC_REQBUFS grants: a request for 12 gets 8, and the count written back
// tells the caller.
constexpr std::uint32_t kMostBuffers = 8;

// Works out stride and size from the format. For 64x48, YUYV gives 128 bytes a line and 6144 in
// all, NV12 gives 64 and 4608. The JPEG formats have no fixed line length, so theirs is 0 and
// sizeimage is only room for the compressed bytes. VIDIOC_REQBUFS makes each buffer sizeimage
// long.
v4l2_pix_format pix_of(std::uint32_t pixel_format, std::uint32_t width, std::uint32_t height) {
  v4l2_pix_format pix{};
  pix.width = width;
  pix.height = height;
  pix.pixelformat = pixel_format;
  pix.field = V4L2_FIELD_NONE;
  pix.colorspace = V4L2_COLORSPACE_SRGB;
  switch (pixel_format) {
    case V4L2_PIX_FMT_MJPEG:
    case V4L2_PIX_FMT_JPEG:
      pix.bytesperline = 0;
      pix.sizeimage = width * height * 2;
      break;
    case V4L2_PIX_FMT_RGB24:
    case V4L2_PIX_FMT_BGR24:
      pix.bytesperline = width * 3;
      pix.sizeimage = width * 3 * height;
      break;
    case V4L2_PIX_FMT_NV12:
    case V4L2_PIX_FMT_YUV420:
    case V4L2_PIX_FMT_YVU420:
      pix.bytesperline = width;
      pix.sizeimage = width * height * 3 / 2;
      break;
    case V4L2_PIX_FMT_GREY:
      pix.bytesperline = width;
      pix.sizeimage = width * height;
      break;
    default: pix.bytesperline = width * 2; pix.sizeimage = width * 2 * height;
  }
  return pix;
}

// The mode of `script` that a request for this format and size meets: the exact size, or a stepwise range
// holding it.
const FakeCaptureMode* mode_for(const FakeCaptureNode& script, std::uint32_t pixel_format, std::uint32_t width,
                                std::uint32_t height) {
  // The first match in script order wins, so a wide stepwise mode listed early hides a later exact
  // one of the same format.
  for (const FakeCaptureMode& mode : script.modes) {
    if (mode.pixel_format != pixel_format) continue;
    if (mode.width == width && mode.height == height) return &mode;
    if (mode.stepwise && width >= 16 && height >= 16 && width <= mode.width && height <= mode.height) return &mode;
  }
  return nullptr;
}

// Each format once, in order of first appearance, so that an index in VIDIOC_ENUM_FMT keeps its
// meaning from call to call.
std::vector<std::uint32_t> formats_of(const FakeCaptureNode& script) {
  std::vector<std::uint32_t> formats;
  for (const FakeCaptureMode& mode : script.modes) {
    if (std::ranges::find(formats, mode.pixel_format) == formats.end()) formats.push_back(mode.pixel_format);
  }
  return formats;
}

}  // namespace

// Registers the node under its path in the dev folder, which is also the key that the other
// methods look it up by. The first mode supplies the format and interval in force before any S_FMT
// or S_PARM; with no modes the node has no format, and G_FMT and REQBUFS fail with EINVAL.
std::string FakeV4l2Kernel::add_capture(int number, FakeCaptureNode script) {
  std::lock_guard lock(mutex_);
  auto node = std::make_unique<Node>();
  node->name = "video" + std::to_string(number);
  if (!script.modes.empty()) {
    const FakeCaptureMode& first = script.modes.front();
    node->format = pix_of(first.pixel_format, first.width, first.height);
    if (!first.intervals.empty()) node->interval = first.intervals.front();
  }
  std::filesystem::create_directories(folder_ / "sys" / node->name);
  std::ofstream(folder_ / "sys" / node->name / "name") << script.card << '\n';
  // Opening the stream is what creates the empty file, so the returned path exists on disk.
  std::ofstream(folder_ / "dev" / node->name).flush();
  // The script is moved only now because the modes and the card name are read from it above.
  node->capture = std::move(script);
  const std::string path = (folder_ / "dev" / node->name).string();
  nodes_[path] = std::move(node);
  return path;
}

std::optional<v4l2_pix_format> FakeV4l2Kernel::capture_format(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const Node* node = node_of(path);
  return node && node->capture ? node->format : std::nullopt;
}

std::size_t FakeV4l2Kernel::capture_streams(const std::string& path) const {
  std::lock_guard lock(mutex_);
  std::size_t streams = 0;
  // Streaming belongs to an open file, not to the node, so the count goes over the open files.
  for (const auto& [fd, file] : files_) {
    if (file->node == path && file->streaming) ++streams;
  }
  return streams;
}

bool FakeV4l2Kernel::await_capture_wait(const std::string& path, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // wait_for releases the mutex while it sleeps, so other threads can set the flag. A flag already
  // set returns true at once; false means the limit passed first.
  return capture_waited_.wait_for(lock, limit, [&] {
    const Node* node = node_of(path);
    return node != nullptr && node->capture_waited;
  });
}

// A picture is ready when the file streams, its time has come and at least one buffer is queued to
// take it.
bool FakeV4l2Kernel::capture_ready(const File& file, base::SteadyTime& due) const {
  // Set before the checks, so the caller learns the time even when the answer is false.
  due = file.next_picture;
  if (!file.streaming || clock_.now() < file.next_picture) return false;
  return std::ranges::any_of(file.buffers, [](const CaptureBuffer& buffer) { return buffer.queued; });
}

// Answers one request on an open file. The format and interval belong to the node and are shared
// by its files, while buffers, streaming state and picture timing belong to the file. The node
// must have a capture script, which is dereferenced at once.
int FakeV4l2Kernel::capture_ioctl(File& file, Node& node, unsigned long request, void* arg) {
  const FakeCaptureNode& script = *node.capture;
  // True when another open file of this node streams; S_FMT would otherwise change the shared
  // format under that stream.
  const auto streaming_elsewhere = [&] {
    return std::ranges::any_of(files_, [&](const auto& entry) {
      return entry.second.get() != &file && entry.second->node == file.node && entry.second->streaming;
    });
  };
  switch (request) {
    case VIDIOC_QUERYCAP: {
      auto& caps = *static_cast<v4l2_capability*>(arg);
      caps = {};
      copy_text(caps.driver, sizeof caps.driver, "uvcvideo");
      copy_text(caps.card, sizeof caps.card, script.card);
      copy_text(caps.bus_info, sizeof caps.bus_info, "usb-0000:00:14.0-" + node.name);
      caps.device_caps = script.device_caps;
      caps.capabilities = script.device_caps | V4L2_CAP_DEVICE_CAPS;
      return 0;
    }
    case VIDIOC_ENUM_FMT: {
      auto& format = *static_cast<v4l2_fmtdesc*>(arg);
      const std::vector<std::uint32_t> formats = formats_of(script);
      if (format.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || format.index >= formats.size()) return failing(EINVAL);
      // The index is saved first, because clearing the struct wipes the caller's input.
      const std::uint32_t index = format.index;
      format = {};
      format.index = index;
      format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
      format.pixelformat = formats[index];
      const bool jpeg = formats[index] == V4L2_PIX_FMT_MJPEG || formats[index] == V4L2_PIX_FMT_JPEG;
      format.flags = jpeg ? V4L2_FMT_FLAG_COMPRESSED : 0;
      copy_text(format.description, sizeof format.description, jpeg ? "Motion-JPEG" : "Uncompressed");
      return 0;
    }
    case VIDIOC_ENUM_FRAMESIZES: {
      auto& size = *static_cast<v4l2_frmsizeenum*>(arg);
      // The index counts only sizes of the asked format: with YUYV 64x48, MJPEG 1280x720 and YUYV
      // 320x240, index 1 for YUYV is 320x240.
      std::vector<const FakeCaptureMode*> sizes;
      for (const FakeCaptureMode& mode : script.modes) {
        if (mode.pixel_format == size.pixel_format) sizes.push_back(&mode);
      }
      if (size.index >= sizes.size()) return failing(EINVAL);
      const FakeCaptureMode& mode = *sizes[size.index];
      if (mode.stepwise) {
        // A stepwise range is a single answer at index 0, so asking for a stepwise mode at a later
        // index ends the enumeration.
        if (size.index != 0) return failing(EINVAL);
        size.type = V4L2_FRMSIZE_TYPE_STEPWISE;
        size.stepwise = {16, mode.width, 1, 16, mode.height, 1};
        return 0;
      }
      size.type = V4L2_FRMSIZE_TYPE_DISCRETE;
      size.discrete = {mode.width, mode.height};
      return 0;
    }
    case VIDIOC_ENUM_FRAMEINTERVALS: {
      auto& interval = *static_cast<v4l2_frmivalenum*>(arg);
      // With a stepwise mode, every size within its range has the intervals of that mode.
      const FakeCaptureMode* mode = mode_for(script, interval.pixel_format, interval.width, interval.height);
      if (!mode || interval.index >= mode->intervals.size()) return failing(EINVAL);
      interval.type = V4L2_FRMIVAL_TYPE_DISCRETE;
      interval.discrete = mode->intervals[interval.index];
      return 0;
    }
    case VIDIOC_G_FMT: {
      auto& format = *static_cast<v4l2_format*>(arg);
      if (format.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || !node.format) return failing(EINVAL);
      format.fmt.pix = *node.format;
      return 0;
    }
    case VIDIOC_TRY_FMT:
    case VIDIOC_S_FMT: {
      auto& format = *static_cast<v4l2_format*>(arg);
      if (format.type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return failing(EINVAL);
      // TRY_FMT changes nothing in the node and so is allowed while a stream runs.
      if (request == VIDIOC_S_FMT && (file.streaming || streaming_elsewhere())) return failing(EBUSY);
      const v4l2_pix_format& wanted = format.fmt.pix;
      // A size or format the device lacks is answered with the current one, as drivers adjust.
      const bool offered = mode_for(script, wanted.pixelformat, wanted.width, wanted.height) != nullptr;
      // Stride and size are computed anew, whatever the caller filled in. The call succeeds even
      // when the format was not offered: asking for 65x48 where only 64x48 exists returns 0 with
      // the current format, so callers must read the answer back.
      const v4l2_pix_format answer =
          offered ? pix_of(wanted.pixelformat, wanted.width, wanted.height) : node.format.value_or(v4l2_pix_format{});
      if (request == VIDIOC_S_FMT) node.format = answer;
      format.fmt.pix = answer;
      return 0;
    }
    case VIDIOC_G_PARM:
    case VIDIOC_S_PARM: {
      auto& parm = *static_cast<v4l2_streamparm*>(arg);
      if (parm.type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return failing(EINVAL);
      // The interval is stored as asked, without a look at the modes, and does not change the pace
      // of pictures, which follows script.period.
      if (request == VIDIOC_S_PARM) node.interval = parm.parm.capture.timeperframe;
      parm.parm.capture.capability = V4L2_CAP_TIMEPERFRAME;
      parm.parm.capture.timeperframe = node.interval.value_or(v4l2_fract{1, 30});
      return 0;
    }
    case VIDIOC_REQBUFS: {
      auto& wanted = *static_cast<v4l2_requestbuffers*>(arg);
      if (wanted.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || wanted.memory != V4L2_MEMORY_MMAP) return failing(EINVAL);
      if (file.streaming) return failing(EBUSY);
      if (!node.format) return failing(EINVAL);
      // Replaces all earlier buffers, and a count of 0 just frees them. The new ones are sized for
      // the format in force at this moment.
      file.buffers.assign(std::min(wanted.count, kMostBuffers), CaptureBuffer{});
      for (CaptureBuffer& buffer : file.buffers) buffer.bytes.assign(node.format->sizeimage, 0);
      wanted.count = static_cast<std::uint32_t>(file.buffers.size());
      return 0;
    }
    case VIDIOC_QUERYBUF:
    case VIDIOC_QBUF: {
      auto& buffer = *static_cast<v4l2_buffer*>(arg);
      if (buffer.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || buffer.index >= file.buffers.size()) return failing(EINVAL);
      CaptureBuffer& held = file.buffers[buffer.index];
      // QUERYBUF only reports the buffer; QBUF also hands it over for filling, and refuses one
      // that is already queued.
      if (request == VIDIOC_QBUF) {
        if (held.queued) return failing(EINVAL);
        held.queued = true;
      }
      buffer.length = static_cast<std::uint32_t>(held.bytes.size());
      // Gives each buffer an offset of its own, which the caller passes to mmap to name the buffer
      // it wants.
      buffer.m.offset = static_cast<std::uint32_t>(buffer.index * kCaptureBufferOffset);
      buffer.flags = held.queued ? V4L2_BUF_FLAG_QUEUED : 0;
      return 0;
    }
    case VIDIOC_DQBUF: {
      auto& buffer = *static_cast<v4l2_buffer*>(arg);
      if (!file.streaming) return failing(EINVAL);
      base::SteadyTime due{};
      // Never blocks: a picture not yet due, or no queued buffer, is EAGAIN.
      if (!capture_ready(file, due)) return failing(EAGAIN);
      // capture_ready has just found a queued buffer, so the search cannot come up empty.
      const auto queued = std::ranges::find_if(file.buffers, [](const CaptureBuffer& held) { return held.queued; });
      CaptureBuffer& held = *queued;
      // A picture longer than the buffer is cut to fit. A shorter one leaves the older bytes
      // behind it, so bytesused marks where the picture ends.
      const std::size_t used = std::min(script.picture.size(), held.bytes.size());
      std::copy_n(script.picture.begin(), used, held.bytes.begin());
      held.queued = false;
      // Counted from now rather than from the last due time, so a slow reader gets no burst of
      // overdue pictures.
      file.next_picture = clock_.now() + script.period;
      buffer.index = static_cast<std::uint32_t>(queued - file.buffers.begin());
      buffer.bytesused = static_cast<std::uint32_t>(used);
      buffer.length = static_cast<std::uint32_t>(held.bytes.size());
      buffer.m.offset = static_cast<std::uint32_t>(buffer.index * kCaptureBufferOffset);
      buffer.flags = V4L2_BUF_FLAG_DONE;
      buffer.field = V4L2_FIELD_NONE;
      buffer.sequence = file.sequence++;
      return 0;
    }
    case VIDIOC_STREAMON: {
      if (file.buffers.empty()) return failing(EINVAL);
      // The first picture comes one period after the start; a repeated STREAMON leaves the time
      // already set.
      if (!file.streaming) file.next_picture = clock_.now() + script.period;
      file.streaming = true;
      return 0;
    }
    case VIDIOC_STREAMOFF: {
      file.streaming = false;
      // Stopping takes every buffer out of the queue, so each must be queued again before a new
      // stream can deliver. The buffers themselves stay allocated.
      for (CaptureBuffer& held : file.buffers) held.queued = false;
      return 0;
    }
    // EINVAL says that the device lacks the control, while ENOTTY below says that the request
    // itself is unknown.
    case VIDIOC_QUERYCTRL:
    case VIDIOC_QUERY_EXT_CTRL:
    case VIDIOC_G_CTRL:
    case VIDIOC_S_CTRL: return failing(EINVAL);
    default: return failing(ENOTTY);
  }
}

}  // namespace tavro::fakes
