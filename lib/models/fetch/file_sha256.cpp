#include "models/fetch/file_sha256.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include <openssl/evp.h>

namespace tavro::models {
namespace {

struct DigestDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

struct FdCloser {
  int fd;
  ~FdCloser() { ::close(fd); }
};

std::error_code last_error() { return {errno, std::generic_category()}; }

std::string lower_hex(const unsigned char* bytes, unsigned size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(std::size_t{size} * 2);
  for (unsigned i = 0; i < size; ++i) {
    hex.push_back(kDigits[bytes[i] >> 4]);
    hex.push_back(kDigits[bytes[i] & 0x0f]);
  }
  return hex;
}

}  // namespace

FetchResult<std::string> file_sha256(const std::filesystem::path& path, const base::StopFlag& cancel,
                                     const HashProgress& progress) {
  return file_digest(path, DigestKind::Sha256, cancel, progress);
}

FetchResult<std::string> file_digest(const std::filesystem::path& path, DigestKind kind, const base::StopFlag& cancel,
                                     const HashProgress& progress) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return io_error(path, last_error());
  const FdCloser closer{fd};

  std::vector<char> buffer(kHashChunk, '\0');
  std::unique_ptr<EVP_MD_CTX, DigestDeleter> context(EVP_MD_CTX_new());
  const EVP_MD* method = kind == DigestKind::GitBlob ? EVP_sha1() : EVP_sha256();
  if (!context || EVP_DigestInit_ex(context.get(), method, nullptr) != 1) {
    return io_error(path, std::make_error_code(std::errc::not_enough_memory));
  }
  if (kind == DigestKind::GitBlob) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return io_error(path, last_error());
    const std::string header = "blob " + std::to_string(status.st_size) + std::string(1, '\0');
    EVP_DigestUpdate(context.get(), header.data(), header.size());
  }
  std::uint64_t hashed = 0;
  for (;;) {
    if (cancel.load()) return std::unexpected(FetchError::cancelled());
    ssize_t got;
    do {
      got = ::read(fd, buffer.data(), buffer.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) return io_error(path, last_error());
    if (got == 0) break;
    EVP_DigestUpdate(context.get(), buffer.data(), static_cast<std::size_t>(got));
    hashed += static_cast<std::uint64_t>(got);
    if (progress) progress(hashed, false);
  }
  if (progress) progress(hashed, true);
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned size = 0;
  if (EVP_DigestFinal_ex(context.get(), digest.data(), &size) != 1) {
    return io_error(path, std::make_error_code(std::errc::io_error));
  }
  return lower_hex(digest.data(), size);
}

std::string bytes_digest(std::string_view bytes, DigestKind kind) {
  std::unique_ptr<EVP_MD_CTX, DigestDeleter> context(EVP_MD_CTX_new());
  EVP_DigestInit_ex(context.get(), kind == DigestKind::GitBlob ? EVP_sha1() : EVP_sha256(), nullptr);
  if (kind == DigestKind::GitBlob) {
    const std::string header = "blob " + std::to_string(bytes.size()) + std::string(1, '\0');
    EVP_DigestUpdate(context.get(), header.data(), header.size());
  }
  EVP_DigestUpdate(context.get(), bytes.data(), bytes.size());
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned size = 0;
  EVP_DigestFinal_ex(context.get(), digest.data(), &size);
  return lower_hex(digest.data(), size);
}

bool ReportThrottle::due(std::uint64_t position, bool finished) {
  if (!finished && position >= last_ && position - last_ < kReportEvery) return false;
  last_ = position;
  return true;
}

}  // namespace tavro::models
