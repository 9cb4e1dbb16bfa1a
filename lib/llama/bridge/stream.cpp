// shim_stream_open: model bytes in memory as a real file, so that llama.cpp's loader reads them with its
// ordinary file calls and nothing of llama.cpp needs patching.
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "llama/bridge/shim.h"

extern "C" FILE* shim_stream_open(const void* data, size_t size) {
  if (data == nullptr && size > 0) return nullptr;
  const int fd = memfd_create("tavro-gguf", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t written = 0; written < size;) {
    const ssize_t n = write(fd, bytes + written, size - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      return nullptr;
    }
    written += static_cast<size_t>(n);
  }
  FILE* stream = lseek(fd, 0, SEEK_SET) == 0 ? fdopen(fd, "rb") : nullptr;
  if (stream == nullptr) close(fd);
  return stream;
}
