/*
 * Builds the bytes of a transcription request from the inside out: samples become 16-bit values,
 * those become a WAV file, and the file becomes one part of a multipart form. A boundary has to be
 * drawn against the contents before the form is built, because the form builder does not check it.
 * Nothing here keeps state between calls.
 */
#include "asr/nemotron/request.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/random.h"
#include "base/text.h"

namespace tavro::asr {
namespace {

constexpr std::uint32_t kRate = 16000;
constexpr int kBoundaryDraws = 16;

// Shifting the bytes out fixes the order as low byte first, whatever the machine's own order.
void put_u16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>(v >> 8);
}

void put_u32(std::string& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((v >> shift) & 0xff);
}

}  // namespace

std::int16_t pcm16_sample(float x) {
  // Has to come first: a clamp lets NaN through, and converting NaN to an integer is undefined.
  if (std::isnan(x)) return 0;
  const float scaled = std::round(std::clamp(x, -1.0f, 1.0f) * 32767.0f);  // std::round: halves away from zero
  return static_cast<std::int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

std::string pcm16_from_samples(std::span<const float> samples) {
  std::string bytes;
  bytes.reserve(samples.size() * 2);
  for (float x : samples) put_u16(bytes, static_cast<std::uint16_t>(pcm16_sample(x)));
  return bytes;
}

std::string wav_from_samples(std::span<const float> samples) {
  // Counted in 64 bits so that the limit below sees the true size before it is narrowed.
  const std::uint64_t data_bytes = static_cast<std::uint64_t>(samples.size()) * 2;
  const auto data_size = static_cast<std::uint32_t>(std::min<std::uint64_t>(data_bytes, 0xffff'ffffu));
  std::string wav;
  wav.reserve(44 + samples.size() * 2);
  wav += "RIFF";
  // 36 is the 44-byte header less the 8 bytes of the tag and this field itself; 320 samples give
  // 36 + 640 = 676.
  put_u32(wav, 36u + data_size);  // wraps like the field it fills
  wav += "WAVE";
  wav += "fmt ";
  // The length of the format fields that follow: 2 + 2 + 4 + 4 + 2 + 2 bytes.
  put_u32(wav, 16);
  put_u16(wav, 1);  // PCM
  put_u16(wav, 1);  // mono
  put_u32(wav, kRate);
  put_u32(wav, kRate * 2);
  put_u16(wav, 2);
  put_u16(wav, 16);
  wav += "data";
  put_u32(wav, data_size);
  wav += pcm16_from_samples(samples);
  return wav;
}

Result<std::string> multipart_boundary(std::initializer_list<std::string_view> contents, const BoundarySource& source) {
  for (int draw = 0; draw < kBoundaryDraws; ++draw) {
    // A failing source ends the search at once; only a boundary found in the contents leads to
    // another draw.
    auto hex = TAVRO_TRY(source ? source() : base::random_hex(16));
    std::string boundary = "tavro-" + hex;
    const bool occurs = std::any_of(contents.begin(), contents.end(), [&](std::string_view content) {
      return content.find(boundary) != std::string_view::npos;
    });
    if (!occurs) return boundary;
  }
  return fail(ErrorKind::Internal, "no multipart boundary fits the body");
}

std::string multipart_body(std::string_view boundary, std::string_view language, std::string_view wav) {
  const std::string delimiter = "--" + std::string(boundary) + "\r\n";
  std::string body;
  body.reserve(wav.size() + 400);
  body += delimiter;
  body += "Content-Disposition: form-data; name=\"response_format\"\r\n\r\nverbose_json\r\n";
  body += delimiter;
  body += "Content-Disposition: form-data; name=\"language\"\r\n\r\n";
  body += language;
  body += "\r\n";
  body += delimiter;
  body += "Content-Disposition: form-data; name=\"file\"; filename=\"audio.wav\"\r\n";
  body += "Content-Type: audio/wav\r\n\r\n";
  body += wav;
  // The line end before a delimiter belongs to the delimiter, so the WAV bytes keep their exact
  // length.
  body += "\r\n--";
  body += boundary;
  body += "--\r\n";
  return body;
}

}  // namespace tavro::asr
