/*
 * Answers the V4L2 system calls from memory, so that camera code runs against scripted nodes
 * instead of a kernel module. The call table forwards to private methods that look a descriptor up
 * in files_, follow its path to an entry in nodes_, and read or change that entry; a test drives
 * the same entries through the public methods. Both sides share mutex_, which is not recursive.
 * Writes store frames that reader_take hands back, and opens and closes keep a small folder tree
 * in step for code that scans sysfs and proc.
 */
#include "fakes/v4l2/fake_v4l2_kernel.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>

#include "fakes/v4l2/fake_v4l2_state.h"

namespace tavro::fakes {
namespace {

// The module's own controls, in its order, with ids of the user class's private range.
constexpr std::array<std::string_view, 4> kControls = {"keep_format", "sustain_framerate", "timeout",
                                                       "timeout_image_io"};
// A control's id is this base plus its index in kControls, so the array's order is part of the
// interface: "timeout" at index 2 answers to kControlBase + 2. Reordering the names would renumber
// the controls.
constexpr std::uint32_t kControlBase = V4L2_CID_USER_BASE | 0xf000;
constexpr std::size_t kPage = 4096;

}  // namespace

// The path is made canonical because node paths built from it are the keys of nodes_ and the
// targets of the holder links. The weak form also accepts a folder that does not exist yet; the
// loop below creates it.
FakeV4l2Kernel::FakeV4l2Kernel(std::filesystem::path folder, base::Clock& clock)
    : folder_(std::filesystem::weakly_canonical(folder)), clock_(clock) {
  for (const char* part : {"sys", "dev", "proc"}) std::filesystem::create_directories(folder_ / part);
  // The lambdas capture this, which is why the class cannot be copied and must outlive whoever
  // holds the table. The address hint, protection and flags of mmap are dropped, and munmap has
  // nothing to release, since mappings point into vectors the fake owns.
  calls_ = platform::V4l2Calls{
      .open = [this](const char* path, int flags) { return open(path, flags); },
      .close = [this](int fd) { return close(fd); },
      .ioctl = [this](int fd, unsigned long request, void* arg) { return ioctl(fd, request, arg); },
      .write = [this](int fd, const void* data, std::size_t size) { return write(fd, data, size); },
      .mmap = [this](void*, std::size_t length, int, int, int fd, off_t offset) { return mmap(length, fd, offset); },
      .munmap = [](void*, std::size_t) { return 0; },
      .poll = [this](pollfd* fds, nfds_t count, int timeout_ms) { return poll(fds, count, timeout_ms); },
  };
}

// Defined here rather than in the header because destroying the maps' unique_ptrs needs the
// complete Node and File types, which the header only declares.
FakeV4l2Kernel::~FakeV4l2Kernel() = default;

platform::LoopbackPaths FakeV4l2Kernel::loopback_paths() const {
  return {.devices = folder_ / "sys", .nodes = folder_ / "dev", .processes = folder_ / "proc"};
}

// The returned path is the key for every later lookup, so callers must pass it back unchanged.
// Adding a number a second time replaces the earlier node's state.
std::string FakeV4l2Kernel::add_loopback(int number, FakeLoopbackNode script) {
  std::lock_guard lock(mutex_);
  auto node = std::make_unique<Node>();
  node->name = "video" + std::to_string(number);
  node->script = std::move(script);
  for (std::string_view control : kControls) node->controls.emplace(control, 0);
  // With the format set from the start, VIDIOC_G_FMT and write work on a kept format before anyone
  // has called VIDIOC_S_FMT.
  if (node->script.kept_format) node->format = node->script.kept_format;
  std::filesystem::create_directories(folder_ / "sys" / node->name);
  std::ofstream(folder_ / "sys" / node->name / "name") << node->script.label << '\n';
  std::ofstream(folder_ / "dev" / node->name).flush();
  const std::string path = (folder_ / "dev" / node->name).string();
  nodes_[path] = std::move(node);
  return path;
}

// The entry stays in nodes_ and is only marked absent: ioctl, write, mmap and poll dereference
// node_of without a null check for files still open. An unknown path is ignored.
void FakeV4l2Kernel::vanish(const std::string& path) {
  std::lock_guard lock(mutex_);
  Node* node = node_of(path);
  if (!node) return;
  node->present = false;
  std::error_code ignored;
  std::filesystem::remove_all(folder_ / "sys" / node->name, ignored);
  std::filesystem::remove(path, ignored);
  // Counted before the notify and under the lock, so a poll waiting on the clock sees that the
  // number differs from its own snapshot and looks at its files again.
  ++vanished_;
  changed_.notify_all();
}

// Replaces whatever answers were still queued; it does not append to them.
void FakeV4l2Kernel::write_answers(const std::string& path, std::vector<long> answers) {
  std::lock_guard lock(mutex_);
  if (Node* node = node_of(path)) node->write_answers.assign(answers.begin(), answers.end());
}

// Queues the event only on files already subscribed, so one sent before the subscription is lost.
// The count fills the first four bytes of the event's data.
void FakeV4l2Kernel::send_event(const std::string& path, std::uint32_t type, std::uint32_t count) {
  std::lock_guard lock(mutex_);
  for (auto& [fd, file] : files_) {
    if (file->node != path || !file->subscribed) continue;
    v4l2_event event{};
    event.type = type;
    std::memcpy(event.u.data, &count, sizeof count);
    file->events.push_back(event);
  }
}

int FakeV4l2Kernel::reader_open(const std::string& path) {
  // open takes mutex_ itself, so it must finish before the lock below is taken; the other order
  // would deadlock.
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return fd;
  std::lock_guard lock(mutex_);
  File& file = *files_.at(fd);
  // A reader is another process: its link moves from this one's folder to its own.
  write_holder(file.pid, path, false);
  // Descriptors are handed out upwards and not reused, so each reader gets a process id of its
  // own: descriptor 1'000'003 becomes pid 50'003.
  file.pid = 50'000 + (fd - 1'000'000);
  file.reader = true;
  write_holder(file.pid, path, true);
  Node& node = *node_of(path);
  // The count goes up before clients_changed, because the event carries the value the node holds
  // at that moment.
  ++node.clients;
  clients_changed(node);
  return fd;
}

std::optional<std::vector<std::uint8_t>> FakeV4l2Kernel::reader_take(int reader) {
  std::lock_guard lock(mutex_);
  const auto found = files_.find(reader);
  if (found == files_.end() || !found->second->reader) return std::nullopt;
  const Node* node = node_of(found->second->node);
  if (!node || !node->present) return std::nullopt;
  const std::int32_t timeout = node->controls.at("timeout");
  // The comparison is strict: with a timeout of 3000 and a frame written at 10 s, a reader still
  // gets that frame at exactly 13 s and the timeout image just after. A timeout of 0 switches the
  // image off.
  const bool stale =
      !node->last_write || (timeout > 0 && clock_.now() - *node->last_write > std::chrono::milliseconds(timeout));
  if (stale && timeout > 0 && !node->timeout_image.empty()) return node->timeout_image;
  // Also reached when the frame is stale but no timeout image was set; the newest frame is then
  // repeated.
  if (node->frames.empty()) return std::nullopt;
  return node->frames.back();
}

void FakeV4l2Kernel::reader_close(int reader) { close(reader); }

std::optional<v4l2_pix_format> FakeV4l2Kernel::format(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const Node* node = node_of(path);
  return node ? node->format : std::nullopt;
}

// Empty for an unknown node as well as for an unknown control name; a control nobody has set reads
// 0 on a loopback node.
std::optional<std::int32_t> FakeV4l2Kernel::control(const std::string& path, const std::string& name) const {
  std::lock_guard lock(mutex_);
  const Node* node = node_of(path);
  if (!node) return std::nullopt;
  const auto found = node->controls.find(name);
  return found == node->controls.end() ? std::nullopt : std::optional(found->second);
}

std::optional<v4l2_fract> FakeV4l2Kernel::frame_interval(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const Node* node = node_of(path);
  return node ? node->interval : std::nullopt;
}

std::vector<std::uint8_t> FakeV4l2Kernel::timeout_image(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const Node* node = node_of(path);
  return node ? node->timeout_image : std::vector<std::uint8_t>{};
}

// Returns a copy made under the lock, so the caller can inspect it while writes go on.
std::vector<std::vector<std::uint8_t>> FakeV4l2Kernel::frames(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const Node* node = node_of(path);
  return node ? node->frames : std::vector<std::vector<std::uint8_t>>{};
}

std::size_t FakeV4l2Kernel::open_files(const std::string& path) const {
  std::lock_guard lock(mutex_);
  const Node* node = node_of(path);
  return node ? node->open_files : 0;
}

// Callers must hold mutex_. The nodes sit behind unique_ptrs, so the pointer stays good when other
// nodes are added to the map.
FakeV4l2Kernel::Node* FakeV4l2Kernel::node_of(const std::string& path) {
  const auto found = nodes_.find(path);
  return found == nodes_.end() ? nullptr : found->second.get();
}

const FakeV4l2Kernel::Node* FakeV4l2Kernel::node_of(const std::string& path) const {
  const auto found = nodes_.find(path);
  return found == nodes_.end() ? nullptr : found->second.get();
}

// For pid 50'000 and a node named video7 the link is proc/50000/fd/video7, pointing at the node's
// device path. File system errors are ignored, so a missing link is no failure on removal.
void FakeV4l2Kernel::write_holder(int pid, const std::string& path, bool holds) {
  // One link per holder and node is all a scan looks at.
  const std::filesystem::path fd_folder = folder_ / "proc" / std::to_string(pid) / "fd";
  const std::filesystem::path link = fd_folder / std::filesystem::path(path).filename();
  std::error_code ignored;
  if (!holds) {
    std::filesystem::remove(link, ignored);
    return;
  }
  std::filesystem::create_directories(fd_folder, ignored);
  // create_symlink fails when the name exists, so a link left from an earlier open goes first.
  std::filesystem::remove(link, ignored);
  std::filesystem::create_symlink(path, link, ignored);
}

// Needs mutex_ held and the count already changed. A subscriber gets one event for each change,
// queued in order, not just the latest count.
void FakeV4l2Kernel::clients_changed(Node& node) {
  for (auto& [fd, file] : files_) {
    if (!file->subscribed || node_of(file->node) != &node) continue;
    v4l2_event event{};
    event.type = platform::kClientUsageEvent;
    std::memcpy(event.u.data, &node.clients, sizeof node.clients);
    file->events.push_back(event);
  }
}

int FakeV4l2Kernel::open(const char* path, int) {
  std::lock_guard lock(mutex_);
  Node* node = node_of(path);
  if (!node || !node->present) return failing(ENOENT);
  // The scripted errno is read at each open and comes before any bookkeeping, so a refused open
  // leaves no descriptor, no holder link and timeout_image_io still pending.
  const int refused = node->capture ? node->capture->open_errno : node->script.open_errno;
  if (refused != 0) return failing(refused);
  const int fd = next_fd_++;
  auto file = std::make_unique<File>();
  file->node = path;
  file->pid = static_cast<int>(::getpid());
  // The module hands timeout_image_io to the next opener.
  file->image_io = std::exchange(node->image_io_pending, false);
  ++node->open_files;
  write_holder(file->pid, path, true);
  files_[fd] = std::move(file);
  return fd;
}

int FakeV4l2Kernel::close(int fd) {
  std::lock_guard lock(mutex_);
  const auto found = files_.find(fd);
  if (found == files_.end()) return failing(EBADF);
  // The file leaves files_ before clients_changed runs, so a closing file is not sent an event
  // about its own departure. Closing still works after vanish, since the node's entry remains.
  const std::unique_ptr<File> file = std::move(found->second);
  files_.erase(found);
  if (Node* node = node_of(file->node)) {
    --node->open_files;
    write_holder(file->pid, file->node, false);
    if (file->reader) {
      --node->clients;
      clients_changed(*node);
    }
  }
  return 0;
}

// The checks run in a fixed order: an unknown descriptor gives EBADF, a vanished node ENODEV, and
// only then is the request looked at. Capture nodes branch off to capture_ioctl with mutex_
// already held, so it must not lock again.
int FakeV4l2Kernel::ioctl(int fd, unsigned long request, void* arg) {
  std::lock_guard lock(mutex_);
  const auto found = files_.find(fd);
  if (found == files_.end()) return failing(EBADF);
  File& file = *found->second;
  Node& node = *node_of(file.node);
  if (!node.present) return failing(ENODEV);
  if (node.capture) return capture_ioctl(file, node, request, arg);
  const bool capture_offered = (node.script.kept_format && node.script.kept_streaming) || !node.frames.empty();
  switch (request) {
    case VIDIOC_QUERYCAP: {
      auto& caps = *static_cast<v4l2_capability*>(arg);
      caps = {};
      copy_text(caps.driver, sizeof caps.driver, node.script.driver);
      copy_text(caps.card, sizeof caps.card, node.script.label);
      copy_text(caps.bus_info, sizeof caps.bus_info, "platform:v4l2loopback-000");
      // exclusive_caps: capture once a writer streams, output until then.
      caps.device_caps = V4L2_CAP_STREAMING | V4L2_CAP_READWRITE;
      if (capture_offered) {
        caps.device_caps |= V4L2_CAP_VIDEO_CAPTURE;
      } else if (node.script.offers_output) {
        caps.device_caps |= V4L2_CAP_VIDEO_OUTPUT;
      }
      caps.capabilities = caps.device_caps | V4L2_CAP_DEVICE_CAPS;
      return 0;
    }
    case VIDIOC_G_FMT: {
      auto& format = *static_cast<v4l2_format*>(arg);
      if (format.type != V4L2_BUF_TYPE_VIDEO_OUTPUT && format.type != V4L2_BUF_TYPE_VIDEO_CAPTURE) {
        return failing(EINVAL);
      }
      if (!node.format) return failing(EINVAL);
      format.fmt.pix = *node.format;
      return 0;
    }
    case VIDIOC_S_FMT: {
      auto& format = *static_cast<v4l2_format*>(arg);
      if (format.type != V4L2_BUF_TYPE_VIDEO_OUTPUT) return failing(EINVAL);
      if (node.script.kept_format) {
        // While the other writer streams, the format cannot be set at all, not even to the same
        // one.
        if (node.script.kept_streaming) return failing(EBUSY);
        format.fmt.pix = *node.script.kept_format;  // a kept format answers every request with itself
        return 0;
      }
      v4l2_pix_format pix = format.fmt.pix;
      if (pix.bytesperline < pix.width) pix.bytesperline = pix.width;
      // Sized as 4:2:0 whatever the pixel format: 640 x 480 gives 460,800 bytes, which rounding
      // lifts to 113 pages, 462,848 bytes. Widening to size_t first keeps the product from
      // wrapping at 32 bits. The result later caps each write and sizes the timeout image's
      // buffer.
      std::size_t size = std::size_t{pix.bytesperline} * pix.height * 3 / 2;
      if (node.script.round_size) size = (size + kPage - 1) / kPage * kPage;
      pix.sizeimage = static_cast<std::uint32_t>(size);
      node.format = pix;
      format.fmt.pix = pix;
      return 0;
    }
    case VIDIOC_S_PARM: {
      auto& parm = *static_cast<v4l2_streamparm*>(arg);
      if (parm.type != V4L2_BUF_TYPE_VIDEO_OUTPUT) return failing(EINVAL);
      node.interval = parm.parm.output.timeperframe;
      return 0;
    }
    case VIDIOC_QUERYCTRL: {
      auto& query = *static_cast<v4l2_queryctrl*>(arg);
      // With the NEXT_CTRL flag the caller walks the list: id 0 finds the first control, each
      // returned id plus the flag finds the one after it, and EINVAL after the last ends the walk.
      // The ids rise with i, so the first match is the nearest. Without the flag the id must match
      // exactly.
      const bool next = (query.id & V4L2_CTRL_FLAG_NEXT_CTRL) != 0;
      const std::uint32_t id = query.id & ~(V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND);
      for (std::uint32_t i = 0; i < kControls.size(); ++i) {
        const std::uint32_t control = kControlBase + i;
        if (next ? control > id : control == id) {
          query = {};
          query.id = control;
          query.type = V4L2_CTRL_TYPE_INTEGER;
          copy_text(query.name, sizeof query.name, kControls[i]);
          return 0;
        }
      }
      return failing(EINVAL);
    }
    case VIDIOC_S_CTRL:
    case VIDIOC_G_CTRL: {
      auto& control = *static_cast<v4l2_control*>(arg);
      // Checked before the subtraction below, which would wrap for a smaller id and index past the
      // array.
      if (control.id < kControlBase || control.id >= kControlBase + kControls.size()) return failing(EINVAL);
      const std::string name(kControls[control.id - kControlBase]);
      if (request == VIDIOC_G_CTRL) {
        control.value = node.controls.at(name);
        return 0;
      }
      if (node.script.refused_controls.contains(name)) return failing(EINVAL);
      node.controls[name] = control.value;
      // Arms the next open, not the file that set the control: a caller must open the node again
      // to use the image buffer. Setting 0 does not disarm a pending one.
      if (name == "timeout_image_io" && control.value != 0) node.image_io_pending = true;
      return 0;
    }
    case VIDIOC_REQBUFS: {
      auto& request_buffers = *static_cast<v4l2_requestbuffers*>(arg);
      if (!file.image_io || !node.format) return failing(EINVAL);
      if (request_buffers.memory != V4L2_MEMORY_MMAP) return failing(EINVAL);
      // One buffer is granted however many were asked for. The assign below may move the storage,
      // so a caller maps the buffer after this call, not before.
      request_buffers.count = 1;
      node.image_buffer.assign(node.format->sizeimage, 0);
      return 0;
    }
    case VIDIOC_QUERYBUF:
    case VIDIOC_QBUF: {
      auto& buffer = *static_cast<v4l2_buffer*>(arg);
      if (!file.image_io || buffer.index != 0 || node.image_buffer.empty()) return failing(EINVAL);
      if (request == VIDIOC_QUERYBUF) {
        buffer.length = static_cast<std::uint32_t>(node.image_buffer.size());
        buffer.m.offset = 0;
        return 0;
      }
      // Queueing copies the mapped bytes, so later edits show only after another VIDIOC_QBUF. A
      // bytesused of 0 leaves an empty image, which reader_take treats as none.
      const std::size_t used = std::min<std::size_t>(buffer.bytesused, node.image_buffer.size());
      node.timeout_image.assign(node.image_buffer.begin(), node.image_buffer.begin() + static_cast<long>(used));
      return 0;
    }
    case VIDIOC_SUBSCRIBE_EVENT: {
      auto& subscription = *static_cast<v4l2_event_subscription*>(arg);
      // Debian 12's module takes subscriptions to control events only.
      if (subscription.type != platform::kClientUsageEvent || !node.script.client_events) return failing(EINVAL);
      file.subscribed = true;
      // The initial event tells a new subscriber how many clients are already there, without
      // waiting for a change.
      if (subscription.flags & V4L2_EVENT_SUB_FL_SEND_INITIAL) {
        v4l2_event event{};
        event.type = platform::kClientUsageEvent;
        std::memcpy(event.u.data, &node.clients, sizeof node.clients);
        file.events.push_back(event);
      }
      return 0;
    }
    case VIDIOC_DQEVENT: {
      if (file.events.empty()) return failing(ENOENT);
      *static_cast<v4l2_event*>(arg) = file.events.front();
      file.events.pop_front();
      return 0;
    }
    default: return failing(ENOTTY);
  }
}

ssize_t FakeV4l2Kernel::write(int fd, const void* data, std::size_t size) {
  std::lock_guard lock(mutex_);
  const auto found = files_.find(fd);
  if (found == files_.end()) return failing(EBADF);
  Node& node = *node_of(found->second->node);
  if (!node.present) return failing(ENODEV);
  if (!node.format) return failing(EINVAL);
  std::size_t taken = std::min<std::size_t>(size, node.format->sizeimage);
  if (!node.write_answers.empty()) {
    // One answer is used up per write that gets this far, failures included. With {-EAGAIN, 100}
    // the first write fails and stores nothing, the second stores at most 100 bytes, and the third
    // is taken as usual. An answer larger than the data does not lengthen it.
    const long answer = node.write_answers.front();
    node.write_answers.pop_front();
    if (answer < 0) return failing(static_cast<int>(-answer));
    taken = std::min(taken, static_cast<std::size_t>(answer));
  }
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // A short write is kept as a frame of its own, not joined with the next one, and it restarts the
  // timeout like a full one.
  node.frames.emplace_back(bytes, bytes + taken);
  node.last_write = clock_.now();
  return static_cast<ssize_t>(taken);
}

void* FakeV4l2Kernel::mmap(std::size_t length, int fd, off_t offset) {
  std::lock_guard lock(mutex_);
  const auto found = files_.find(fd);
  if (found == files_.end()) {
    errno = EBADF;
    return MAP_FAILED;
  }
  File& file = *found->second;
  Node& node = *node_of(file.node);
  if (node.capture) {
    const auto index = static_cast<std::size_t>(offset / kCaptureBufferOffset);
    // The offset selects the buffer: twice kCaptureBufferOffset means index 2, and anything
    // between multiples is refused. A length shorter than the buffer is accepted.
    if (offset % kCaptureBufferOffset != 0 || index >= file.buffers.size() ||
        file.buffers[index].bytes.size() < length) {
      errno = EINVAL;
      return MAP_FAILED;
    }
    return file.buffers[index].bytes.data();
  }
  if (!file.image_io || node.image_buffer.size() < length) {
    errno = EINVAL;
    return MAP_FAILED;
  }
  return node.image_buffer.data();
}

int FakeV4l2Kernel::poll(pollfd* fds, nfds_t count, int timeout_ms) {
  std::unique_lock lock(mutex_);
  // A negative timeout means no limit, as in poll(2); the deadline is then the latest time the
  // clock type can hold.
  const base::SteadyTime deadline =
      timeout_ms < 0 ? base::SteadyTime::max() : clock_.now() + std::chrono::milliseconds(timeout_ms);
  // Each round works the answers out afresh, because the lock is released during the wait and
  // files may have closed or nodes gone by then.
  while (true) {
    int ready = 0;
    std::optional<base::SteadyTime> next;  // the soonest picture of a streaming capture file
    std::vector<Node*> waiting;            // those files' nodes
    for (nfds_t i = 0; i < count; ++i) {
      fds[i].revents = 0;
      const auto found = files_.find(fds[i].fd);
      if (found == files_.end()) {
        fds[i].revents = POLLNVAL;
      } else if (Node* node = node_of(found->second->node); !node->present) {
        fds[i].revents = POLLERR;
      } else if (node->capture) {
        base::SteadyTime due{};
        if (capture_ready(*found->second, due)) {
          fds[i].revents = static_cast<short>(fds[i].events & (POLLIN | POLLRDNORM));
        } else if (found->second->streaming) {
          next = next ? std::min(*next, due) : due;
          waiting.push_back(node);
        } else {
          fds[i].revents = POLLERR;  // as a driver answers a poll before streaming
        }
      } else if (!found->second->events.empty()) {
        fds[i].revents = static_cast<short>(fds[i].events & POLLPRI);
      }
      if (fds[i].revents != 0) ++ready;
    }
    // Only a capture file's picture is waited for; the loopback side answers at once, as before.
    if (ready > 0 || !next || clock_.now() >= deadline) return ready;
    // With a picture due in 33 ms and a timeout of 10 ms, the wait ends at 10 ms and the next
    // round returns 0.
    const base::SteadyTime until = std::min(deadline, *next);
    // Taken under the lock before waiting, so a vanish during the wait changes the number and ends
    // it early; the next round then reports POLLERR for that node's files.
    const std::size_t generation = vanished_;
    for (Node* node : waiting) node->capture_waited = true;
    capture_waited_.notify_all();  // its waiter wakes once the clock's wait below lets go of the lock
    clock_.wait_until(lock, changed_, until, [&] { return clock_.now() >= until || vanished_ != generation; });
  }
}

}  // namespace tavro::fakes
