#include "base/base64.h"

#include <array>
#include <optional>

namespace tavro::base {
namespace {

constexpr std::string_view kStandard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrlSafe = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// encode: every whole group of three bytes as four characters, then the one or two bytes left as two or three.
std::string encode(std::string_view bytes, std::string_view alphabet, bool pad) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  const auto byte = [&](std::size_t at) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])); };
  std::size_t at = 0;
  for (; at + 3 <= bytes.size(); at += 3) {
    const std::uint32_t group = (byte(at) << 16) | (byte(at + 1) << 8) | byte(at + 2);
    for (int shift = 18; shift >= 0; shift -= 6) out.push_back(alphabet[(group >> shift) & 0x3F]);
  }
  const std::size_t left = bytes.size() - at;
  if (left == 0) return out;
  std::uint32_t group = byte(at) << 16;
  if (left == 2) group |= byte(at + 1) << 8;
  out.push_back(alphabet[(group >> 18) & 0x3F]);
  out.push_back(alphabet[(group >> 12) & 0x3F]);
  if (left == 2) out.push_back(alphabet[(group >> 6) & 0x3F]);
  if (pad) out.append(left == 1 ? "==" : "=");
  return out;
}

// table: each character's value in `alphabet`, -1 for the others.
std::array<int, 256> table(std::string_view alphabet) {
  std::array<int, 256> values{};
  values.fill(-1);
  for (std::size_t i = 0; i < alphabet.size(); ++i)
    values[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
  return values;
}

// decode: the bytes of `text`, all of it alphabet characters with no padding, whose length is not 4n + 1; none
// when a character is outside the alphabet or, with `exact`, the last one carries bits that make no byte.
std::optional<std::string> decode(std::string_view text, const std::array<int, 256>& values, bool exact) {
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3 + 2);
  std::uint32_t bits = 0;
  int held = 0;  // bits waiting in `bits`
  for (const char c : text) {
    const int value = values[static_cast<unsigned char>(c)];
    if (value < 0) return std::nullopt;
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    held += 6;
    if (held >= 8) {
      held -= 8;
      out.push_back(static_cast<char>((bits >> held) & 0xFF));
    }
  }
  if (exact && (bits & ((1u << held) - 1)) != 0) return std::nullopt;
  return out;
}

std::unexpected<Error> not_base64() { return fail(ErrorKind::InvalidInput, std::string(kNotBase64)); }

}  // namespace

std::string base64_encode(std::string_view bytes) { return encode(bytes, kStandard, true); }

Result<std::string> base64_decode(std::string_view text) {
  static const std::array<int, 256> values = table(kStandard);
  if (text.size() % 4 != 0) return not_base64();
  std::size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  // The padding only fills the last group: the unpadded rest must not leave a lone character, which the
  // decoder refuses as it does any "=" left inside. Unused bits of the last character are let be, as the
  // common decoders do.
  std::optional<std::string> bytes = decode(text.substr(0, text.size() - padding), values, false);
  if (!bytes) return not_base64();
  return std::move(*bytes);
}

std::string base64url_encode(std::span<const std::uint8_t> bytes) {
  return encode({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, kUrlSafe, false);
}

Result<std::string> base64url_decode(std::string_view text) {
  static const std::array<int, 256> values = table(kUrlSafe);
  std::optional<std::string> bytes = decode(text, values, true);
  if (!bytes) return not_base64();
  return std::move(*bytes);
}

}  // namespace tavro::base
