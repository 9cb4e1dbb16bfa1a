// The system calls of the tree's V4L2 code (the loopback camera's writer, the webcams' capture), as one table
// handed in, so that tests run the same code against the kernel stand-in of tests/fakes/v4l2 instead of a
// device. Each entry has its system call's contract: -1 (MAP_FAILED for mmap) with errno set on failure.
//
//   const V4l2Calls& calls = system_v4l2_calls();
//   int fd = calls.open("/dev/video7", O_RDWR | O_NONBLOCK | O_CLOEXEC);
//   v4l2_capability caps{};
//   if (fd >= 0 && calls.ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0) ...
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>

namespace tavro::platform {

struct V4l2Calls {
  std::function<int(const char* path, int flags)> open;
  std::function<int(int fd)> close;
  std::function<int(int fd, unsigned long request, void* arg)> ioctl;
  std::function<ssize_t(int fd, const void* data, std::size_t size)> write;
  std::function<void*(void* address, std::size_t length, int protection, int flags, int fd, off_t offset)> mmap;
  std::function<int(void* address, std::size_t length)> munmap;
  std::function<int(pollfd* fds, nfds_t count, int timeout_ms)> poll;
};

// system_v4l2_calls: the kernel's own calls (an ioctl interrupted by a signal is repeated); lives for the
// whole process.
const V4l2Calls& system_v4l2_calls();

// v4l2_ioctl: calls.ioctl, repeated while it fails with EINTR.
int v4l2_ioctl(const V4l2Calls& calls, int fd, unsigned long request, void* arg);

}  // namespace tavro::platform
