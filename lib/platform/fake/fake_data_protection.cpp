/*
 * Seals a text as a fixed head, an 8-byte checksum and the plain bytes with a bit pattern applied.
 * Opening undoes the pattern, recomputes the checksum from the user, the associated data and the
 * result, and refuses the text if the two sums differ.
 */
#include "platform/fake/fake_data_protection.h"

#include <cstdint>

namespace tavro::platform {
namespace {

constexpr std::string_view kHead = "FAKE-SEALED";

// FNV-1a over the user, the associated data and the plain bytes: what binds a sealed text to all three.
std::uint64_t checksum(std::string_view user, std::string_view associated, std::string_view plain) {
  std::uint64_t sum = 14695981039346656037ull;
  // The zero byte between parts keeps "ab" + "c" apart from "a" + "bc". Its length is given
  // explicitly because a view built from the literal alone would end at the zero and be empty.
  for (std::string_view part : {user, std::string_view("\0", 1), associated, std::string_view("\0", 1), plain}) {
    for (const char c : part) sum = (sum ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  return sum;
}

std::string flipped(std::string_view bytes) {
  std::string out(bytes);
  // XOR with a constant is its own inverse, so the same function hides and restores.
  for (char& c : out) c = static_cast<char>(c ^ 0x5a);
  return out;
}

}  // namespace

Result<std::string> FakeDataProtection::protect(std::string_view plain, std::string_view associated) {
  if (fail_protect_.load()) return fail(ErrorKind::Io, std::string(kNotEncrypted));
  const std::uint64_t sum = checksum(user_, associated, plain);
  std::string sealed(kHead);
  sealed.append(reinterpret_cast<const char*>(&sum), sizeof sum);
  sealed += flipped(plain);
  return sealed;
}

Result<std::string> FakeDataProtection::unprotect(std::string_view sealed, std::string_view associated) {
  const std::size_t head = kHead.size() + sizeof(std::uint64_t);
  // The shortest sealed text is 11 + 8 = 19 bytes, from an empty plain text. Checking the size
  // first keeps substr(head) below from throwing on shorter input.
  if (sealed.size() < head || !sealed.starts_with(kHead))
    return fail(ErrorKind::InvalidInput, std::string(kNotDecrypted));
  std::uint64_t sum = 0;
  sealed.substr(kHead.size(), sizeof sum).copy(reinterpret_cast<char*>(&sum), sizeof sum);
  std::string plain = flipped(sealed.substr(head));
  if (checksum(user_, associated, plain) != sum) return fail(ErrorKind::InvalidInput, std::string(kNotDecrypted));
  return plain;
}

}  // namespace tavro::platform
