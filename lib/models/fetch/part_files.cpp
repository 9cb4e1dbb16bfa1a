#include "models/fetch/part_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tavro::models {
namespace {

std::error_code last_errno() { return {errno, std::generic_category()}; }

class SystemPartWriter final : public PartWriter {
 public:
  explicit SystemPartWriter(int fd) : fd_(fd) {}
  ~SystemPartWriter() override { ::close(fd_); }
  SystemPartWriter(const SystemPartWriter&) = delete;
  SystemPartWriter& operator=(const SystemPartWriter&) = delete;

  std::error_code write(std::span<const char> bytes) override {
    while (!bytes.empty()) {
      const ssize_t wrote = ::write(fd_, bytes.data(), bytes.size());
      if (wrote < 0) {
        if (errno == EINTR) continue;
        return last_errno();
      }
      bytes = bytes.subspan(static_cast<std::size_t>(wrote));
    }
    return {};
  }

 private:
  int fd_;
};

class SystemPartFiles final : public PartFiles {
 public:
  std::expected<std::unique_ptr<PartWriter>, std::error_code> open(const std::filesystem::path& part,
                                                                   PartOpen how) override {
    const int mode = how == PartOpen::Truncate ? O_TRUNC : O_APPEND;
    int fd;
    do {
      fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | mode, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return std::unexpected(last_errno());
    return std::make_unique<SystemPartWriter>(fd);
  }
};

}  // namespace

PartFiles& system_part_files() {
  static SystemPartFiles files;
  return files;
}

}  // namespace tavro::models
