// FakeV4l2Kernel: loopback video nodes as Debian 12's v4l2loopback module (0.12.7) answers them, and webcams'
// capture nodes as a UVC driver does, behind the V4L2 call table of "platform/linux/v4l2_calls.h", with the
// readers' side driven by the test.
//
// The stand-in keeps a folder of its own: sys/<node>/name as sysfs has it, dev/<node> (an empty file, so that a
// real process can hold "the node" open) and proc/<pid>/fd/<n> links for the readers it opens, as /proc shows
// them; loopback_paths() points the Linux loopback camera there.
//
//   base::ManualClock clock;
//   FakeV4l2Kernel kernel(folder, clock);
//   const std::string node = kernel.add_loopback(7, {.label = "Tavro Camera"});
//   auto camera = platform::v4l2_loopback_camera(kernel.calls(), clock, kernel.loopback_paths());
//   ... attach and write ...
//   const int reader = kernel.reader_open(node);
//   auto frame = kernel.reader_take(reader);     // the newest frame, or the timeout image once it is stale
//
// A capture node hands a buffer filled with its picture every `period` of the clock while it streams; a poll
// on it waits on the clock for that.
//
//   kernel.add_capture(0, {.card = "USB Video", .modes = {{V4L2_PIX_FMT_YUYV, 640, 480, {{1, 30}}}},
//                          .picture = yuyv_bytes});
//   auto webcams = platform::v4l2_webcams(kernel.calls(), kernel.loopback_paths().nodes);
#pragma once

#include <linux/videodev2.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/clock.h"
#include "platform/linux/v4l2_calls.h"
#include "platform/linux/v4l2_loopback.h"

namespace tavro::fakes {

// FakeLoopbackNode: how one scripted node answers.
struct FakeLoopbackNode {
  std::string label = {};
  std::string driver = std::string(platform::kLoopbackDriver);
  bool client_events = false;  // true: the client-usage event is sent; false: refused, as Debian 12's module
  bool round_size = true;      // the image size comes back rounded up to a page, as the module does
  int open_errno = 0;          // every open fails with this (EBUSY, ENODEV, EACCES)
  std::set<std::string> refused_controls = {};  // setting these fails with EINVAL
  // Another program's writer already streams with this format: capture is offered and the format is kept.
  std::optional<v4l2_pix_format> kept_format = std::nullopt;
  bool kept_streaming = true;  // false: the kept format stays without a writer; a new one is answered with it
  bool offers_output = true;   // false (with no kept format): the device offers neither capture nor output
};

// FakeCaptureMode: one size a capture node offers in one pixel format, with its frame intervals (seconds per
// frame) in the driver's order; none: the driver refuses to list intervals.
struct FakeCaptureMode {
  std::uint32_t pixel_format = V4L2_PIX_FMT_YUYV;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<v4l2_fract> intervals = {};
  bool stepwise = false;  // listed as a stepwise range from 16 x 16 up to this size
};

// FakeCaptureNode: how one scripted webcam answers.
struct FakeCaptureNode {
  std::string card = {};  // any bytes, cut to the field's 31
  std::uint32_t device_caps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
  std::vector<FakeCaptureMode> modes = {};  // the first is the format set at first
  std::vector<std::uint8_t> picture = {};   // each buffer handed out holds these bytes (cut to its length)
  base::Duration period = std::chrono::nanoseconds(33'333'333);
  int open_errno = 0;
};

// FakeV4l2Kernel: thread-safe; must outlive the call table's users.
class FakeV4l2Kernel {
 public:
  FakeV4l2Kernel(std::filesystem::path folder, base::Clock& clock);
  ~FakeV4l2Kernel();
  FakeV4l2Kernel(const FakeV4l2Kernel&) = delete;
  FakeV4l2Kernel& operator=(const FakeV4l2Kernel&) = delete;

  // add_loopback: node "video<number>"; its device path is returned.
  std::string add_loopback(int number, FakeLoopbackNode script);
  // add_capture: a webcam's node "video<number>"; its device path is returned.
  std::string add_capture(int number, FakeCaptureNode script);
  // capture_format: the format a capture node streams now. capture_streams: its files streaming now.
  std::optional<v4l2_pix_format> capture_format(const std::string& node) const;
  std::size_t capture_streams(const std::string& node) const;
  // await_capture_wait: waits, in real time and at most `limit`, until a poll on a streaming file of the capture
  // node has waited on the clock for a picture; whether one has. A webcam's reader starts on a thread of its own,
  // which a manual clock does not wait for before its first wait on it: from then on, stepping waits for it too.
  bool await_capture_wait(const std::string& node, std::chrono::milliseconds limit);
  // vanish: the node goes (its device file and sysfs entry with it); its open files fail with ENODEV.
  void vanish(const std::string& node);
  // write_answers: the next writes on the node answer these, in turn: a negative value fails with that errno
  // (-EAGAIN), a positive one writes only that many bytes.
  void write_answers(const std::string& node, std::vector<long> answers);
  // send_event: an event of `type` with `count` in its first bytes, to every subscriber of the node.
  void send_event(const std::string& node, std::uint32_t type, std::uint32_t count);

  const platform::V4l2Calls& calls() const { return calls_; }
  platform::LoopbackPaths loopback_paths() const;

  // The reader side: a reader is an opener of the node that streams its frames; each counts as a client.
  int reader_open(const std::string& node);
  // reader_take: what a streaming reader gets now: the newest written frame; the timeout image once the
  // node's timeout has passed since it (or when none was written); none while there is neither.
  std::optional<std::vector<std::uint8_t>> reader_take(int reader);
  void reader_close(int reader);

  // What the node holds.
  std::optional<v4l2_pix_format> format(const std::string& node) const;
  std::optional<std::int32_t> control(const std::string& node, const std::string& name) const;
  std::optional<v4l2_fract> frame_interval(const std::string& node) const;
  std::vector<std::uint8_t> timeout_image(const std::string& node) const;
  std::vector<std::vector<std::uint8_t>> frames(const std::string& node) const;
  // open_files: the node's files open now (writers, readers, the timeout image's opener).
  std::size_t open_files(const std::string& node) const;

 private:
  struct Node;
  struct File;
  int open(const char* path, int flags);
  int close(int fd);
  int ioctl(int fd, unsigned long request, void* arg);
  ssize_t write(int fd, const void* data, std::size_t size);
  void* mmap(std::size_t length, int fd, off_t offset);
  int poll(pollfd* fds, nfds_t count, int timeout_ms);
  int capture_ioctl(File& file, Node& node, unsigned long request, void* arg);
  // capture_ready: whether the file has a picture to hand out now; `due` gets when its next one comes.
  bool capture_ready(const File& file, base::SteadyTime& due) const;
  void clients_changed(Node& node);
  Node* node_of(const std::string& path);
  const Node* node_of(const std::string& path) const;
  void write_holder(int pid, const std::string& node, bool holds);

  const std::filesystem::path folder_;
  base::Clock& clock_;
  platform::V4l2Calls calls_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;  // a node went
  std::size_t vanished_ = 0;         // how many went, for the waits on changed_
  // A capture file's poll is about to wait on the clock (Node::capture_waited), for await_capture_wait.
  std::condition_variable capture_waited_;
  std::map<std::string, std::unique_ptr<Node>> nodes_;
  std::map<int, std::unique_ptr<File>> files_;
  int next_fd_ = 1'000'000;  // far above the process's own descriptors
};

}  // namespace tavro::fakes
