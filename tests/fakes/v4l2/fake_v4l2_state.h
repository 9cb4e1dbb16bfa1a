// What FakeV4l2Kernel keeps for each node and each open file; shared by its loopback and capture halves.
#pragma once

#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/v4l2/fake_v4l2_kernel.h"

namespace tavro::fakes {

inline int failing(int error) {
  errno = error;
  return -1;
}

inline void copy_text(__u8* field, std::size_t size, std::string_view text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

struct FakeV4l2Kernel::Node {
  FakeLoopbackNode script;
  std::optional<FakeCaptureNode> capture;  // set: a webcam's capture node, not a loopback
  std::string name;                        // "video7"
  bool present = true;
  std::optional<v4l2_pix_format> format;
  std::map<std::string, std::int32_t, std::less<>> controls;
  std::optional<v4l2_fract> interval;
  bool image_io_pending = false;
  std::vector<std::uint8_t> image_buffer;  // the timeout image opener's mapped buffer
  std::vector<std::uint8_t> timeout_image;
  std::vector<std::vector<std::uint8_t>> frames;
  std::optional<base::SteadyTime> last_write;
  std::deque<long> write_answers;
  std::size_t open_files = 0;
  std::uint32_t clients = 0;
  bool capture_waited = false;  // a poll of a streaming capture file has waited on the clock for a picture
};

// kCaptureBufferOffset: buffer n of a capture file is mapped at offset n x this.
inline constexpr off_t kCaptureBufferOffset = off_t{1} << 26;

// CaptureBuffer: one memory-mapped buffer of a streaming capture file.
struct CaptureBuffer {
  std::vector<std::uint8_t> bytes;
  bool queued = false;
  std::uint32_t used = 0;
};

struct FakeV4l2Kernel::File {
  std::string node;
  int pid = 0;  // the holder its /proc link is shown under
  bool reader = false;
  bool image_io = false;
  bool subscribed = false;
  std::deque<v4l2_event> events;
  // A capture node's streaming side.
  std::vector<CaptureBuffer> buffers;
  bool streaming = false;
  base::SteadyTime next_picture{};
  std::uint32_t sequence = 0;
};

}  // namespace tavro::fakes
