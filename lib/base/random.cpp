/*
 * Fills a buffer from getrandom, looping until it is full, and turns bytes into hex text;
 * random_hex chains the two and passes on a failure of the first.
 */
#include "base/random.h"

#include <sys/random.h>

#include <cerrno>

namespace tavro::base {

Result<std::vector<std::uint8_t>> random_bytes(std::size_t n) {
  std::vector<std::uint8_t> out(n);
  std::size_t filled = 0;
  while (filled < n) {
    // Requests above 256 bytes may come back short when a signal arrives; ask again for the rest.
    const ssize_t got = ::getrandom(out.data() + filled, n - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(ErrorKind::Unavailable, "could not get random bytes");
    }
    filled += static_cast<std::size_t>(got);
  }
  return out;
}

Result<std::string> random_hex(std::size_t n_bytes) {
  auto bytes = TAVRO_TRY(random_bytes(n_bytes));
  return hex_lower(bytes);
}

std::string hex_lower(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const std::uint8_t b : bytes) {
    // High nibble first: 0xA5 >> 4 is 10, which gives a, and 0xA5 & 0x0F is 5, so the text is a5.
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0x0F]);
  }
  return out;
}

}  // namespace tavro::base
