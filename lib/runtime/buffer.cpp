#include "runtime/buffer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace tavro::runtime {

ModelBuffer::ModelBuffer(ModelBuffer&& other) noexcept
    : memory_(std::exchange(other.memory_, nullptr)),
      region_(std::exchange(other.region_, 0)),
      len_(std::exchange(other.len_, 0)) {}

ModelBuffer& ModelBuffer::operator=(ModelBuffer&& other) noexcept {
  if (this != &other) {
    if (memory_ != nullptr) munmap(memory_, region_);
    memory_ = std::exchange(other.memory_, nullptr);
    region_ = std::exchange(other.region_, 0);
    len_ = std::exchange(other.len_, 0);
  }
  return *this;
}

ModelBuffer::~ModelBuffer() {
  if (memory_ != nullptr) munmap(memory_, region_);
}

Result<ModelBuffer> model_buffer_new(std::size_t len) {
  const std::size_t region = std::max<std::size_t>(len, 1);
  void* memory = mmap(nullptr, region, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return fail(ErrorKind::Unavailable, "could not get memory for the model");
  ModelBuffer buffer;
  buffer.memory_ = static_cast<std::uint8_t*>(memory);
  buffer.region_ = region;
  buffer.len_ = len;
  return buffer;
}

std::span<const std::uint8_t> buffer_bytes(const ModelBuffer& buffer) {
  if (buffer.memory_ == nullptr) return {};
  return {buffer.memory_, std::min(buffer.len_, buffer.region_)};
}

std::span<std::uint8_t> buffer_bytes_mut(ModelBuffer& buffer) {
  if (buffer.memory_ == nullptr) return {};
  return {buffer.memory_, std::min(buffer.len_, buffer.region_)};
}

namespace {

// Closes the descriptor on every path.
struct FileDescriptor {
  int fd = -1;
  ~FileDescriptor() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

Result<ModelBuffer> map_model_file(const std::filesystem::path& path) {
  FileDescriptor file{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      return fail(ErrorKind::NotFound, "the model file does not exist: " + path.string());
    }
    return fail(ErrorKind::Io, "could not read the model file: " + path.string());
  }
  struct stat facts {};
  if (fstat(file.fd, &facts) != 0) return fail(ErrorKind::Io, "could not read the model file: " + path.string());
  // A folder, a pipe or a device has no length to read up to.
  if (!S_ISREG(facts.st_mode)) return fail(ErrorKind::Io, "the model path is not a file: " + path.string());

  auto buffer = model_buffer_new(static_cast<std::size_t>(facts.st_size));
  if (!buffer) return std::unexpected(buffer.error());
  auto bytes = buffer_bytes_mut(*buffer);
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = read(file.fd, bytes.data() + filled, bytes.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(ErrorKind::Io, "could not read the model file: " + path.string());
    }
    if (got == 0) return fail(ErrorKind::Io, "failed to fill whole buffer");
    filled += static_cast<std::size_t>(got);
  }
  return buffer;
}

}  // namespace tavro::runtime
