/*
 * Walks the chunks of a RIFF file held in memory, keeping the last usable format until the first
 * data chunk turns it into floats. Offsets are checked by subtracting from the size, so a declared
 * length cannot carry a read past the end.
 */
#include "speech/wav_decode.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace tavro::speech {
namespace {

// Neither this nor u16_at checks bounds; callers make sure that the bytes are there.
std::uint32_t u32_at(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = (value << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

std::uint16_t u16_at(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                    (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
}

struct Format {
  std::uint16_t channels = 0;
  std::uint32_t rate = 0;
};

std::unexpected<SpeechError> unexpected_format() {
  return std::unexpected(SpeechError::synthesis(std::string(kUnexpectedAudioFormat)));
}

}  // namespace

SpeechResult<AudioChunk> wav_decode(std::string_view bytes) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") return unexpected_format();
  std::optional<Format> format;
  std::size_t at = 12;
  // `at` never passes the end, so this subtraction cannot wrap.
  while (bytes.size() - at >= 8) {
    const std::string_view id = bytes.substr(at, 4);
    const std::uint32_t declared = u32_at(bytes, at + 4);
    const std::size_t start = at + 8;
    // Cut at the end of the bytes; computed in size_t from what is left, so a length near 2^32 cannot wrap.
    const std::size_t length = std::min<std::size_t>(declared, bytes.size() - start);
    if (id == "fmt " && length >= 16) {
      Format read{u16_at(bytes, start + 2), u32_at(bytes, start + 4)};
      if (read.channels == 0 || u16_at(bytes, start + 14) != 16 || read.rate == 0) return unexpected_format();
      format = read;
    } else if (id == "data") {
      if (!format) return unexpected_format();
      const std::size_t frame = std::size_t{format->channels} * 2;
      AudioChunk chunk{{}, format->rate};
      chunk.samples.reserve(length / frame);
      // A last partial frame is dropped: with 2 channels a frame is 4 bytes, so 10 bytes give 2
      // samples.
      for (std::size_t frame_at = start; frame_at + frame <= start + length; frame_at += frame) {
        // The cast to a signed type makes 0x8000 -32768, hence -1.0.
        chunk.samples.push_back(static_cast<float>(static_cast<std::int16_t>(u16_at(bytes, frame_at))) / 32768.0f);
      }
      return chunk;
    }
    const std::size_t pad = declared % 2;
    // Without this check a missing pad byte would put `at` one past the end, and the loop
    // condition would wrap.
    if (bytes.size() - start - length < pad) break;
    at = start + length + pad;
  }
  return unexpected_format();
}

}  // namespace tavro::speech
