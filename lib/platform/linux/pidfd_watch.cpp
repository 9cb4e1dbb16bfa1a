#include "platform/linux/pidfd_watch.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace tavro::platform {
namespace {

class PidfdEnd final : public ProcessEnd {
 public:
  explicit PidfdEnd(int fd) : fd_(fd) {}
  ~PidfdEnd() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PidfdEnd(const PidfdEnd&) = delete;
  PidfdEnd& operator=(const PidfdEnd&) = delete;

  bool ended() override {
    if (fd_ < 0 || ended_.load(std::memory_order_relaxed)) return true;
    pollfd p{fd_, POLLIN, 0};
    int n;
    while ((n = ::poll(&p, 1, 0)) < 0 && errno == EINTR) {
    }
    if (n > 0) ended_.store(true, std::memory_order_relaxed);
    return ended_.load(std::memory_order_relaxed);
  }

 private:
  int fd_;  // -1: there was no such process
  std::atomic<bool> ended_{false};
};

class PidfdWatch final : public ProcessWatch {
 public:
  std::unique_ptr<ProcessEnd> watch_end(std::uint32_t pid) override {
#ifdef SYS_pidfd_open
    if (pid == 0) return std::make_unique<PidfdEnd>(-1);
    const long fd = ::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0);
    if (fd >= 0) return std::make_unique<PidfdEnd>(static_cast<int>(fd));  // close-on-exec already
    if (errno == ESRCH) return std::make_unique<PidfdEnd>(-1);
#else
    (void)pid;
#endif
    return nullptr;
  }
};

}  // namespace

std::unique_ptr<ProcessWatch> linux_process_watch() { return std::make_unique<PidfdWatch>(); }

std::uint32_t own_pid() { return static_cast<std::uint32_t>(::getpid()); }

}  // namespace tavro::platform
