#include "platform/system_voices.h"

#include <limits>

namespace tavro::platform {
namespace {

void put_u32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void put_u16(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

}  // namespace

Result<std::string> wav_file_bytes(const std::vector<std::int16_t>& samples, std::uint32_t rate) {
  constexpr std::uint64_t kHeaderAfterRiff = 36;  // "WAVE", the format chunk, the data chunk's header
  const std::uint64_t data = static_cast<std::uint64_t>(samples.size()) * 2;
  if (data + kHeaderAfterRiff > std::numeric_limits<std::uint32_t>::max()) {
    return fail(ErrorKind::InvalidInput, "the speech is too long for a WAV file");
  }
  std::string out;
  out.reserve(static_cast<std::size_t>(data + 44));
  out += "RIFF";
  put_u32(out, static_cast<std::uint32_t>(data + kHeaderAfterRiff));
  out += "WAVEfmt ";
  put_u32(out, 16);
  put_u16(out, 1);  // PCM
  put_u16(out, 1);  // mono
  put_u32(out, rate);
  put_u32(out, rate * 2);  // bytes a second
  put_u16(out, 2);         // bytes a frame
  put_u16(out, 16);
  out += "data";
  put_u32(out, static_cast<std::uint32_t>(data));
  for (std::int16_t sample : samples) put_u16(out, static_cast<std::uint16_t>(sample));
  return out;
}

}  // namespace tavro::platform
