#include "llama/internal/text.h"

#include "base/text.h"

namespace tavro::llama::internal {

std::size_t streamable_end(std::string_view bytes, std::size_t from) {
  std::size_t at = from;
  while (at < bytes.size()) {
    const base::CodePoint cp = base::next_code_point(bytes, at);
    const auto lead = static_cast<unsigned char>(bytes[at]);
    // An invalid run that reaches the end and starts with a lead byte is the start of a character.
    if (!cp.valid && at + cp.size == bytes.size() && lead >= 0xC2 && lead <= 0xF4) break;
    at += cp.size;
  }
  return at;
}

}  // namespace tavro::llama::internal
