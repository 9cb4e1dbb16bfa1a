/*
 * Compares the request bytes with values written out by hand, so a change of byte order, header
 * field or part order shows up. The boundary tests replace the random source with fixed digits to
 * force a collision, exhaustion and a failing source.
 */
#include "asr/nemotron/request.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::asr {
namespace {

TEST(Pcm16Sample, ClampsScalesAndRoundsHalvesAway) {
  // Full scale is symmetric: −1 gives −32767, and −32768 is never produced. The halves show the
  // rounding, since 0.5 × 32767 is 16383.5 and goes to 16384.
  const std::pair<float, std::int16_t> cases[] = {
      {1.5f, 32767},
      {-1.5f, -32767},
      {1.0f, 32767},
      {-1.0f, -32767},
      {0.5f, 16384},
      {-0.5f, -16384},
      {-0.00001f, 0},
      {0.0f, 0},
      {std::numeric_limits<float>::infinity(), 32767},
      {-std::numeric_limits<float>::infinity(), -32767},
      {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const auto& [x, expected] : cases) EXPECT_EQ(pcm16_sample(x), expected) << x;
}

TEST(Pcm16FromSamples, WritesLowByteFirst) {
  const std::vector<float> samples = {0.5f, -1.0f, 0.0f};
  // The length is given because the text holds zero bytes, which would end it early. 16384 is
  // 0x4000, and −32767 is 0x8001.
  EXPECT_EQ(pcm16_from_samples(samples), std::string("\x00\x40\x01\x80\x00\x00", 6));
}

TEST(WavFromSamples, WritesTheHeaderOf16BitMonoAt16kHz) {
  std::vector<float> samples(320, 0.0f);
  samples[0] = 0.5f;
  samples[319] = -0.5f;
  const std::string wav = wav_from_samples(samples);
  // 320 samples take 640 bytes (0x280) after the 44-byte header. The RIFF size is 36 + 640 = 676
  // (0x2a4), the rate 16000 is 0x3e80 and the byte rate 32000 is 0x7d00.
  ASSERT_EQ(wav.size(), 684u);
  const std::string header(
      "RIFF\xa4\x02\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x80\x3e\x00\x00"
      "\x00\x7d\x00\x00\x02\x00\x10\x00"
      "data\x80\x02\x00\x00",
      44);
  EXPECT_EQ(wav.substr(0, 44), header);
  EXPECT_EQ(wav.substr(44, 2), std::string("\x00\x40", 2));
  // The last sample, −16384, is 0xc000, which shows that the data runs to the very end.
  EXPECT_EQ(wav.substr(682, 2), std::string("\x00\xc0", 2));
  EXPECT_EQ(wav_from_samples({}).size(), 44u);
}

TEST(MultipartBody, HasExactlyTheThreePartsInOrder) {
  const std::string wav("RIFF\x00\x01", 6);
  const std::string expected =
      "--B\r\n"
      "Content-Disposition: form-data; name=\"response_format\"\r\n\r\n"
      "verbose_json\r\n"
      "--B\r\n"
      "Content-Disposition: form-data; name=\"language\"\r\n\r\n"
      "ko\r\n"
      "--B\r\n"
      "Content-Disposition: form-data; name=\"file\"; filename=\"audio.wav\"\r\n"
      "Content-Type: audio/wav\r\n\r\n" +
      wav +
      "\r\n"
      "--B--\r\n";
  EXPECT_EQ(multipart_body("B", "ko", wav), expected);
  EXPECT_NE(multipart_body("B", "", wav).find("name=\"language\"\r\n\r\n\r\n--B\r\n"), std::string::npos);
}

TEST(MultipartBoundary, IsRandomAndNeverInTheContent) {
  const std::string wav(684, '\0');
  auto first = multipart_boundary({wav, "ko"});
  auto second = multipart_boundary({wav, "ko"});
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->size(), 6u + 32u);
  EXPECT_TRUE(first->starts_with("tavro-"));
  EXPECT_NE(*first, *second);  // the same length no longer gives the same boundary

  // Content that holds the first draw gets the second.
  const std::string hostile = "...tavro-00000000000000000000000000000000...";
  int draws = 0;
  // The first draw gives 32 zeros, which the content holds, and later ones give 32 ones, so
  // exactly two draws are expected.
  auto drawn = multipart_boundary({hostile, "ko"},
                                  [&]() -> Result<std::string> { return std::string(32, draws++ == 0 ? '0' : '1'); });
  ASSERT_TRUE(drawn);
  EXPECT_EQ(*drawn, "tavro-" + std::string(32, '1'));
  EXPECT_EQ(draws, 2);

  // The same digits on every draw: the search must give up instead of looping forever.
  auto stuck = multipart_boundary({hostile}, [] { return Result<std::string>(std::string(32, '0')); });
  ASSERT_FALSE(stuck);
  EXPECT_EQ(stuck.error().message, "no multipart boundary fits the body");
  auto broken = multipart_boundary({wav}, [] { return Result<std::string>(fail(ErrorKind::Unavailable, "no dice")); });
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().message, "no dice");
}

}  // namespace
}  // namespace tavro::asr
