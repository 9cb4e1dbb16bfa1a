#include "platform/linux/v4l2_calls.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace tavro::platform {

const V4l2Calls& system_v4l2_calls() {
  static const V4l2Calls calls{
      .open = [](const char* path, int flags) { return ::open(path, flags); },
      .close = [](int fd) { return ::close(fd); },
      .ioctl = [](int fd, unsigned long request, void* arg) { return ::ioctl(fd, request, arg); },
      .write = [](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); },
      .mmap = [](void* address, std::size_t length, int protection, int flags, int fd,
                 off_t offset) { return ::mmap(address, length, protection, flags, fd, offset); },
      .munmap = [](void* address, std::size_t length) { return ::munmap(address, length); },
      .poll = [](pollfd* fds, nfds_t count, int timeout_ms) { return ::poll(fds, count, timeout_ms); },
  };
  return calls;
}

int v4l2_ioctl(const V4l2Calls& calls, int fd, unsigned long request, void* arg) {
  int result;
  do {
    result = calls.ioctl(fd, request, arg);
  } while (result < 0 && errno == EINTR);
  return result;
}

}  // namespace tavro::platform
