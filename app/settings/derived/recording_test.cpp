/*
 * Builds small sound files byte by byte and checks what the reader accepts and how it words each
 * refusal. A WavShape describes the file and wav_bytes writes it out; its defaults give a valid
 * recording of four samples, so a case names only the field it spoils. Header and contents can be
 * made to disagree, which is how the truncated and lying files arise.
 */
#include "settings/derived/recording.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"

namespace tavro::app::settings {
namespace {

// WavShape: what a written WAV file says about itself, and what it holds.
struct WavShape {
  std::uint16_t format = 1;  // 1 PCM, 3 floating point
  std::uint16_t channels = 1;
  std::uint32_t rate = 16000;
  std::uint16_t bits = 16;
  std::vector<std::int16_t> samples = {0, 16384, -32768, 32767};
  std::int64_t extra_declared_bytes = 0;  // added to the data chunk's declared size
  std::size_t cut_bytes = 0;              // bytes cut off the end of the file
};

// WAV numbers are little-endian, low byte first: 16000, or 0x3E80, is written as 80 3E.
void put16(std::string& out, std::uint16_t v) { out.append({static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}); }
void put32(std::string& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}

std::string wav_bytes(const WavShape& shape) {
  std::string data;
  for (std::int16_t sample : shape.samples) {
    // A wider sample carries the 16-bit value in its upper half, so 16384 becomes 0x40000000. With
    // the floating-point format these bits are no meaningful number, but the header alone gets
    // that file refused.
    if (shape.bits == 16) put16(data, static_cast<std::uint16_t>(sample));
    else put32(data, static_cast<std::uint32_t>(static_cast<std::int32_t>(sample) << 16));
  }
  // Bytes per frame: 1 channel of 16 bits gives 2, and 2 channels give 4.
  const std::uint16_t block = static_cast<std::uint16_t>(shape.channels * shape.bits / 8);
  std::string out = "RIFF";
  // The 36 counts what follows this field before the samples: 4 bytes for "WAVE", 24 for the
  // format chunk and 8 for the head of the data chunk.
  put32(out, static_cast<std::uint32_t>(36 + data.size()));
  out += "WAVEfmt ";
  put32(out, 16);
  put16(out, shape.format);
  put16(out, shape.channels);
  put32(out, shape.rate);
  put32(out, shape.rate * block);
  put16(out, block);
  put16(out, shape.bits);
  out += "data";
  // Only this field takes the extra bytes: four samples are 8 bytes, and 20000 more declare 20008
  // with 8 present.
  put32(out, static_cast<std::uint32_t>(static_cast<std::int64_t>(data.size()) + shape.extra_declared_bytes));
  out += data;
  // Cutting comes last, after the sizes are written, so the header still declares 8 bytes when a
  // cut of 3 leaves 5.
  out.resize(out.size() - shape.cut_bytes);
  return out;
}

TEST(RecordingSamples, EachSampleOver32768) {
  const std::int16_t pcm[] = {0, 16384, -32768, 32767, -1};
  // Exact comparison works because dividing a 16-bit value by a power of two loses nothing in a
  // float.
  EXPECT_EQ(recording_samples(pcm), (std::vector<float>{0.0f, 0.5f, -1.0f, 32767.0f / 32768.0f, -1.0f / 32768.0f}));
  EXPECT_TRUE(recording_samples({}).empty());
}

TEST(ReadRecording, A16KhzMono16BitWavIsReadWhole) {
  base::testing::TempFolder folder;
  const auto path = folder.file("speech.wav", wav_bytes({}));
  auto samples = read_recording(path);
  ASSERT_TRUE(samples) << samples.error().message;
  EXPECT_THAT(*samples, ::testing::ElementsAre(0.0f, 0.5f, -1.0f, 32767.0f / 32768.0f));

  // No samples at all is a valid recording: zero declared bytes match zero frames, and the result
  // is an empty list, not an error.
  const auto empty = folder.file("empty.wav", wav_bytes({.samples = {}}));
  ASSERT_TRUE(read_recording(empty));
  EXPECT_TRUE(read_recording(empty)->empty());
}

TEST(ReadRecording, AnythingElseIsRefusedWithThePathAndNoSamples) {
  base::testing::TempFolder folder;
  struct Case {
    std::string name;
    std::string bytes;
    ErrorKind kind;
    std::string reason;
  };
  const std::string needs = "needs 16 kHz mono 16-bit audio";
  const std::string shorter = "the audio data is shorter than its header says";
  // The first four are refused for their format and the next two for their size. The header cut at
  // 30 bytes ends inside the format chunk, so it already fails to open and gives Io, as does the
  // text file.
  const Case cases[] = {
      {"cd.wav", wav_bytes({.rate = 44100}), ErrorKind::InvalidInput, needs},
      {"stereo.wav", wav_bytes({.channels = 2}), ErrorKind::InvalidInput, needs},
      {"wide.wav", wav_bytes({.bits = 32}), ErrorKind::InvalidInput, needs},
      {"float.wav", wav_bytes({.format = 3, .bits = 32}), ErrorKind::InvalidInput, needs},
      {"lying.wav", wav_bytes({.extra_declared_bytes = 20000}), ErrorKind::InvalidInput, shorter},
      {"cut.wav", wav_bytes({.cut_bytes = 3}), ErrorKind::InvalidInput, shorter},
      {"header.wav", wav_bytes({}).substr(0, 30), ErrorKind::Io, "error in WAV file. No 'data' chunk marker"},
      {"notes.txt", "these are meeting notes, not sound", ErrorKind::Io, "format not recognised"},
  };
  for (const Case& c : cases) {
    const auto path = folder.file(c.name, c.bytes);
    // Comparing the whole Error checks the kind as well as the full message.
    EXPECT_EQ(read_recording(path).error(), (Error{c.kind, path.string() + ": " + c.reason})) << c.name;
  }
  const auto missing = folder.path() / "missing.wav";
  EXPECT_EQ(read_recording(missing).error().message, missing.string() + ": system error: No such file or directory");
}

TEST(ReadRecording, OtherSoundFilesAreNotWavFiles) {
  base::testing::TempFolder folder;
  // An AIFF header of 16 kHz mono 16-bit audio: a sound file, but no WAV.
  std::string aiff = "FORM";
  // The pieces with zero bytes are given their lengths, because a string made from a bare literal
  // would stop at the first zero.
  const std::string body = std::string("AIFFCOMM") + std::string("\0\0\0\x12", 4) + std::string("\0\x01", 2) +
                           std::string("\0\0\0\x02", 4) + std::string("\0\x10", 2) +
                           std::string("\x40\x0C\xFA\0\0\0\0\0\0\0", 10) + "SSND" + std::string("\0\0\0\x0C", 4) +
                           std::string(8, '\0') + std::string("\0\x01\0\x02", 4);
  // The size is written as three zero bytes and one that holds it, which works while the body
  // stays below 256 bytes; here it is 50.
  aiff += std::string({'\0', '\0', '\0', static_cast<char>(body.size())}) + body;
  const auto path = folder.file("speech.aiff", aiff);
  EXPECT_EQ(read_recording(path).error().message, path.string() + ": not a WAV file");
}

}  // namespace
}  // namespace tavro::app::settings
