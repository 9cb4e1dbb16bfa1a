/*
 * Builds small WAV files from byte helpers and runs them through one table of cases, each of which
 * expects either samples and a rate or the single format error. The helpers nest: samples or fmt
 * give a chunk, and riff joins the chunks behind the file header. A last test decodes what the
 * platform's own writer produces, so that the two sides are checked against each other.
 */
#include "speech/wav_decode.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/system_voices.h"

namespace tavro::speech {
namespace {

std::string u32(std::uint32_t v) {
  std::string out;
  // Lowest byte first, as the decoder reads it: 22050 is 0x5622 and becomes 22 56 00 00.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
  return out;
}
std::string u16(std::uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

// wav_decode_chunk: an id, a declared length and the bytes that follow it (a short body models a cut file).
std::string wav_decode_chunk(std::string_view id, std::uint32_t length, const std::string& body) {
  // The declared length is written as given and not checked against the body, which lets a case
  // claim more bytes than it has.
  return std::string(id) + u32(length) + body;
}
std::string wav_decode_chunk(std::string_view id, const std::string& body) {
  return wav_decode_chunk(id, static_cast<std::uint32_t>(body.size()), body);
}
std::string fmt(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, std::string extra = "") {
  // Without `extra` the body is 16 bytes, the least the decoder accepts. The byte rate and the
  // block size are filled in for a 16-bit file whatever `bits` says; the decoder does not read
  // them.
  return wav_decode_chunk(
      "fmt ", u16(1) + u16(channels) + u32(rate) + u32(rate * channels * 2) + u16(channels * 2) + u16(bits) + extra);
}
std::string samples(std::initializer_list<std::int16_t> values) {
  std::string out;
  for (std::int16_t v : values) out += u16(static_cast<std::uint16_t>(v));
  return out;
}
std::string riff(std::initializer_list<std::string> chunks) {
  std::string body = "WAVE";
  for (const std::string& c : chunks) body += c;
  // The size counts "WAVE" and the chunks, not the eight bytes before them. The decoder ignores
  // it.
  return "RIFF" + u32(static_cast<std::uint32_t>(body.size())) + body;
}

// The rate decides which outcome is expected, so an empty sample list with a rate, as in
// EmptyData, still means success.
struct WavCase {
  const char* name;
  std::string bytes;
  std::vector<float> samples;  // ignored when failing
  std::uint32_t rate = 0;      // 0: decoding fails
};

class WavDecodeTest : public ::testing::TestWithParam<WavCase> {};

TEST_P(WavDecodeTest, DecodesOrFailsAsUnexpectedFormat) {
  const WavCase& c = GetParam();
  auto decoded = wav_decode(c.bytes);
  if (c.rate == 0) {
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error(), SpeechError::synthesis("unexpected audio format"));
    return;
  }
  ASSERT_TRUE(decoded) << decoded.error().display();
  EXPECT_EQ(decoded->rate, c.rate);
  // Exact comparison works here: a 16-bit integer divided by 32768, a power of two, has an exact
  // float value.
  EXPECT_EQ(decoded->samples, c.samples);
}

const std::string kMono = fmt(1, 22050, 16);

// Some cases turn on small numbers. LaterFmtWins reads 5, 6, 7, 8 as two stereo frames and keeps 5
// and 7. ChunkLengthNear4GiBBeforeData is cut at the end of the file, which swallows the format
// behind it and leaves no data. OddLengthAtTheEnd has an odd length and no byte left for the pad,
// so the walk stops there. ShortFmtIsPassedOver fails at its data chunk, because ten bytes set no
// format.
INSTANTIATE_TEST_SUITE_P(
    Table, WavDecodeTest,
    ::testing::Values(
        WavCase{"Mono",
                riff({kMono, wav_decode_chunk("data", samples({0, 16384, -32768, 32767}))}),
                {0.0f, 0.5f, -1.0f, 32767.0f / 32768.0f},
                22050},
        WavCase{"StereoGivesLeftOnly",
                riff({fmt(2, 16000, 16), wav_decode_chunk("data", samples({100, -1, 200, -1, 300, -1}))}),
                {100 / 32768.0f, 200 / 32768.0f, 300 / 32768.0f},
                16000},
        WavCase{"SevenDataBytesGiveThreeSamples",
                riff({kMono, wav_decode_chunk("data", samples({1, 2, 3}) + "x")}),
                {1 / 32768.0f, 2 / 32768.0f, 3 / 32768.0f},
                22050},
        WavCase{"DataBeforeFmt", riff({wav_decode_chunk("data", samples({1})), kMono}), {}, 0},
        WavCase{"EightBits", riff({fmt(1, 8000, 8), wav_decode_chunk("data", "abcd")}), {}, 0},
        WavCase{"NoChannels", riff({fmt(0, 8000, 16), wav_decode_chunk("data", "abcd")}), {}, 0},
        WavCase{"RateZero", riff({fmt(1, 0, 16), wav_decode_chunk("data", samples({1, 2}))}), {}, 0},
        WavCase{"OddChunkAndItsPad",
                riff({wav_decode_chunk("LIST", "abc") + std::string(1, '\0'), kMono,
                      wav_decode_chunk("data", samples({7}))}),
                {7 / 32768.0f},
                22050},
        WavCase{"LaterFmtWins",
                riff({fmt(1, 8000, 16), fmt(2, 44100, 16), wav_decode_chunk("data", samples({5, 6, 7, 8}))}),
                {5 / 32768.0f, 7 / 32768.0f},
                44100},
        WavCase{"ShortFmtIsPassedOver",
                riff({wav_decode_chunk("fmt ", "0123456789"), wav_decode_chunk("data", samples({1}))}),
                {},
                0},
        WavCase{"ShortFmtAfterGoodOneKeepsIt",
                riff({kMono, wav_decode_chunk("fmt ", u16(1) + u16(0)), wav_decode_chunk("data", samples({9}))}),
                {9 / 32768.0f},
                22050},
        WavCase{"DataLengthPastTheEndIsCut",
                riff({kMono, wav_decode_chunk("data", 0xFFFFFFFF, samples({4, 5}))}),
                {4 / 32768.0f, 5 / 32768.0f},
                22050},
        WavCase{"ChunkLengthNear4GiBBeforeData", riff({wav_decode_chunk("junk", 0xFFFFFFFE, "ab"), kMono}), {}, 0},
        WavCase{"OddLengthAtTheEnd", riff({kMono, wav_decode_chunk("LIST", 0xFFFFFFFF, "abc")}), {}, 0},
        WavCase{"NoData", riff({kMono}), {}, 0},
        WavCase{"EmptyData", riff({kMono, wav_decode_chunk("data", "")}), {}, 22050},
        WavCase{"TooShort", "RIFF\0\0\0\0WAV", {}, 0}, WavCase{"NotWave", "RIFF" + u32(4) + "AVI " + kMono, {}, 0},
        WavCase{"HeaderOfSevenBytesLeft", riff({kMono}) + "data\1\0\0", {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WavDecodeTest, ReadsTheFilesThePlatformWrites) {
  // The lowest sample, zero and an ordinary value show that sign and byte order survive the round
  // trip.
  auto bytes = platform::wav_file_bytes({-32768, 0, 12345}, 22050);
  ASSERT_TRUE(bytes) << bytes.error().message;
  auto decoded = wav_decode(*bytes);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->rate, 22050u);
  EXPECT_EQ(decoded->samples, (std::vector<float>{-1.0f, 0.0f, 12345 / 32768.0f}));
}

}  // namespace
}  // namespace tavro::speech
