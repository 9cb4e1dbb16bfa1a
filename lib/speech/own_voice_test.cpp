/*
 * Tests the voice record, the making of a vector, the loading of the model set, and the whole path
 * from a recording to spoken samples. The record tests start from one valid record and cut or
 * alter it, which ties each refusal to a known change. The model tests run on a tiny fixture set
 * whose encoder output can be computed by hand, so the expected values reveal how many samples
 * reached it. The last test also needs espeak-ng with an en-us voice.
 */
#include "speech/own_voice.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "platform/linux/espeak_voices.h"
#include "speech/play/resample_linear.h"
#include "speech/wav_decode.h"
#include "test_paths.h"

namespace tavro::speech {
namespace {

namespace fs = std::filesystem;

const fs::path kOwnVoiceFixtures = TAVRO_KOREAN_VOICE_FIXTURES;
const fs::path kOwnVoiceFolder = kOwnVoiceFixtures / "set";  // the tiny set holds "speaker_encoder.onnx" too

// The sine gives varied values between -3 and 3. The two fixed ones are easily lost by a
// conversion that is not bit for bit: the sign of -0.0 and the smallest denormal.
OwnVoiceVector some_vector() {
  OwnVoiceVector vector{};
  for (std::size_t i = 0; i < vector.size(); ++i) vector[i] = std::sin(static_cast<float>(i)) * 3;
  vector[1] = -0.0f;
  vector[2] = std::numeric_limits<float>::denorm_min();
  return vector;
}

// Reads the bare text of the error, while make_error further down uses display(), which puts
// "speech synthesis: " in front.
std::string reason_of(const SpeechResult<OwnVoiceVector>& read) {
  return read ? std::string("read") : read.error().text;
}

TEST(VoiceData, RoundTripsBitForBit) {
  const OwnVoiceVector vector = some_vector();
  const std::vector<std::uint8_t> bytes = voice_data_write(vector);
  ASSERT_EQ(bytes.size(), 4128u);
  // The explicit length 30 is 4 bytes of magic, the version, the name's length 0x18 = 24, and the
  // 24 bytes of the name.
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 30), std::string("TVVP\x01\x18qwen3-tts-12hz-0.6b-base", 30));
  EXPECT_EQ(bytes[30], 0x00);
  EXPECT_EQ(bytes[31], 0x04) << "1024, little-endian";
  auto read = voice_data_read(bytes);
  ASSERT_TRUE(read) << read.error().text;
  // Compared as bits because float equality takes -0.0 and 0.0 for the same value and would miss a
  // lost sign.
  for (std::size_t i = 0; i < vector.size(); ++i) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>((*read)[i]), std::bit_cast<std::uint32_t>(vector[i])) << i;
  }
}

// Every cut of a valid record is refused, with the reason of the first test it fails.
TEST(VoiceData, EveryTruncationIsRefused) {
  const std::vector<std::uint8_t> bytes = voice_data_write(some_vector());
  for (std::size_t len = 0; len < bytes.size(); ++len) {
    // Below 4 bytes the magic is incomplete. From 4 to 31 some header field is cut off. From 32 on
    // the header is whole and announces 1024 floats, but fewer than 4096 bytes follow.
    const std::string expected = len < 4    ? "voice data: not voice data"
                                 : len < 32 ? "voice data: too short"
                                            : "voice data: of an unexpected size";
    ASSERT_EQ(reason_of(voice_data_read(std::span(bytes).first(len))), expected) << len << " bytes";
  }
}

TEST(VoiceData, TheReadersReasonsInOrder) {
  const std::vector<std::uint8_t> valid = voice_data_write(some_vector());
  // Each case changes its own copy, so the valid record stays intact for the next one.
  const auto changed = [&valid](auto change) {
    std::vector<std::uint8_t> bytes = valid;
    change(bytes);
    return bytes;
  };
  // Overwrites float i in place, low byte first, behind the 32-byte header: float 1023 starts at
  // 32 + 4092 = 4124, the last four bytes of the record.
  const auto float_at = [](std::vector<std::uint8_t>& bytes, std::size_t i, float value) {
    const auto word = std::bit_cast<std::uint32_t>(value);
    for (int b = 0; b < 4; ++b)
      bytes[32 + 4 * i + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(word >> (8 * b));
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"another magic", changed([](auto& b) { b[0] = 'X'; }), "voice data: not voice data"},
      {"version 2, otherwise complete", changed([](auto& b) { b[4] = 2; }),
       "voice data: a format this version does not read"},
      {"version 2, cut after the version", std::vector<std::uint8_t>(valid.begin(), valid.begin() + 5),
       "voice data: too short"},
      {"another model's name of the same length", changed([](auto& b) { b[6] = 'Q'; }),
       "voice data: made for another model"},
      {"a name of 23 bytes", changed([](auto& b) { b[5] = 23; }), "voice data: made for another model"},
      {"one byte too many", changed([](auto& b) { b.push_back(0); }), "voice data: of an unexpected size"},
      {"1023 floats announced and held", changed([](auto& b) {
         // 0x03ff is 1023, and dropping four bytes makes the length agree with it. The record is
         // consistent in itself, so only the fixed width of 1024 refuses it.
         b[30] = 0xff;
         b[31] = 0x03;
         b.resize(b.size() - 4);
       }),
       "voice data: of an unexpected size"},
      {"a count that lies", changed([](auto& b) { b[31] = 0x05; }), "voice data: of an unexpected size"},
      {"a NaN", changed([&](auto& b) { float_at(b, 500, std::numeric_limits<float>::quiet_NaN()); }),
       "voice data: not a voice"},
      {"an infinity", changed([&](auto& b) { float_at(b, 1023, -std::numeric_limits<float>::infinity()); }),
       "voice data: not a voice"},
  };
  for (const Case& c : cases) EXPECT_EQ(reason_of(voice_data_read(c.bytes)), c.reason) << c.what;
  // With five bytes both the version and the length are wrong, so the reason shows which test
  // comes first.
  std::vector<std::uint8_t> version_two = valid;
  version_two[4] = 2;
  version_two.resize(5);
  EXPECT_EQ(reason_of(voice_data_read(version_two)), "voice data: a format this version does not read")
      << "the version is read before the length after it";
}

std::string make_error(const SpeechResult<OwnVoiceVector>& made) {
  return made ? std::string("made") : made.error().display();
}

// The tiny encoder's value j is n / 1e6 + mean(audio) + j / 1e3: value 0 tells how many samples it saw.
TEST(OwnVoiceMake, FiveSecondsAtLeastAndSixtyAtMost) {
  // 78400 * 1.5 = 117600 samples, 2400 short of the 120000 needed.
  const std::vector<float> short_16k(78400, 0.25f);  // 4.9 s: 117600 at 24 kHz
  EXPECT_EQ(make_error(own_voice_make(kOwnVoiceFolder, short_16k, 16000)),
            "speech synthesis: a voice needs at least 5 s of speech");
  const std::vector<float> five_16k(80000, 0.25f);  // 120000 at 24 kHz
  auto five = own_voice_make(kOwnVoiceFolder, five_16k, 16000);
  ASSERT_TRUE(five) << five.error().text;
  // 120000 / 1e6 = 0.12, plus the mean 0.25. A constant signal keeps its mean through resampling,
  // so the sample count is the only other unknown.
  EXPECT_NEAR((*five)[0], 0.12f + 0.25f, 1e-5);
  EXPECT_NEAR((*five)[1023], 0.12f + 0.25f + 1.023f, 1e-5);
  // 90 s would be 2160000 samples at 24 kHz. The cut to 1440000 makes value 0 start from 1.44
  // instead of 2.16.
  const std::vector<float> long_16k(90 * 16000, 0.25f);
  auto cut = own_voice_make(kOwnVoiceFolder, long_16k, 16000);
  ASSERT_TRUE(cut) << cut.error().text;
  EXPECT_NEAR((*cut)[0], 1.44f + 0.25f, 1e-5) << "the first 60 s at 24 kHz";
  // Already at the encoder's rate, so this takes the path that copies the samples without
  // resampling.
  const std::vector<float> at_24k(120000, 0.5f);
  auto direct = own_voice_make(kOwnVoiceFolder, at_24k, 24000);
  ASSERT_TRUE(direct);
  EXPECT_NEAR((*direct)[0], 0.12f + 0.5f, 1e-5);
}

TEST(OwnVoiceMake, BadRecordingsAndEncoders) {
  const std::vector<float> enough(80000, 0.25f);
  EXPECT_EQ(make_error(own_voice_make(kOwnVoiceFolder, {}, 16000)),
            "speech synthesis: a voice needs at least 5 s of speech");
  EXPECT_EQ(make_error(own_voice_make(kOwnVoiceFolder, enough, 0)),
            "speech synthesis: a voice needs at least 5 s of speech")
      << "a rate of 0 resamples to nothing";
  // One NaN is enough: it spreads through the mean to each value the tiny encoder gives, and the
  // check on the output refuses the vector. The recording itself is not searched for such values.
  std::vector<float> broken = enough;
  broken[100] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(make_error(own_voice_make(kOwnVoiceFolder, broken, 16000)),
            "speech synthesis: the speaker encoder gave no speaker vector");

  base::testing::TempFolder folder("own-voice-encoders");
  // The recording is long enough here, so the call gets past the length check and reaches the
  // missing file.
  EXPECT_EQ(make_error(own_voice_make(folder.path(), enough, 16000)),
            "speech synthesis: " + (folder.path() / "speaker_encoder.onnx").string() + " not found");
  folder.write("speaker_encoder.onnx", "not a model");
  // The text after the file's name comes from the runtime, so only the beginning is compared.
  EXPECT_THAT(make_error(own_voice_make(folder.path(), enough, 16000)),
              ::testing::StartsWith("speech synthesis: speaker_encoder.onnx: "));
  // Both variants load and run, but one gives a wrong width and the other values that are not
  // finite; both end in the same error.
  for (const char* variant : {"speaker_encoder_512.onnx", "speaker_encoder_infinite.onnx"}) {
    // create_symlink fails when the name is taken, so the previous file has to go first: the
    // broken model on the first pass, the link on the second.
    fs::remove(folder.path() / "speaker_encoder.onnx");
    fs::create_symlink(kOwnVoiceFixtures / variant, folder.path() / "speaker_encoder.onnx");
    EXPECT_EQ(make_error(own_voice_make(folder.path(), enough, 16000)),
              "speech synthesis: the speaker encoder gave no speaker vector")
        << variant;
  }
}

// Links everything except the encoder. That is the last name in kOwnVoiceFiles, so the loader must
// walk the whole list before it reports it.
TEST(OwnVoiceModel, NeedsAllNineFiles) {
  EXPECT_TRUE(own_voice_installed(kOwnVoiceFolder));
  base::testing::TempFolder folder("own-voice-files");
  for (const auto& entry : fs::directory_iterator(kOwnVoiceFolder)) {
    if (entry.path().filename() != kSpeakerEncoderFile) {
      fs::create_symlink(entry.path(), folder.path() / entry.path().filename());
    }
  }
  EXPECT_FALSE(own_voice_installed(folder.path()));
  auto set = own_voice_model_load(folder.path(), some_vector(), true);
  ASSERT_FALSE(set);
  EXPECT_EQ(set.error().display(), "speech synthesis: speaker_encoder.onnx not found in " + folder.path().string());
}

TEST(OwnVoiceModel, LoadsForEitherLanguage) {
  for (bool korean : {true, false}) {
    auto voice = own_voice_model_load(kOwnVoiceFolder, some_vector(), korean);
    ASSERT_TRUE(voice) << voice.error().text;
    EXPECT_EQ(voice->speaks_korean, korean);
    EXPECT_EQ(voice->set.language_token, korean ? 2064u : 2050u);
    EXPECT_EQ(voice->set.warm_up_text, korean ? "네, 알겠습니다." : "Okay, got it.");
    // get_if gives null when the variant holds another kind of voice, so the assertion proves that
    // the set took the vector passed in.
    const auto* vector = std::get_if<SpeakerVector>(&voice->set.voice);
    ASSERT_NE(vector, nullptr);
    EXPECT_EQ(vector->values.size(), 1024u);
    EXPECT_EQ(voice->set.seconds_per_frame, 0.0) << "not measured";
  }
}

// Six seconds of espeak-ng speech at 16 kHz make a voice that speaks a line.
TEST(OwnVoice, MadeFromSpeechSpeaksALine) {
  auto espeak = platform::espeak_voices();
  auto voices = espeak->voices();
  ASSERT_TRUE(voices) << voices.error().message;
  // The empty test guards the access to languages[0].
  auto english = std::find_if(voices->begin(), voices->end(), [](const platform::SystemVoice& v) {
    return !v.languages.empty() && v.languages[0] == "en-us";
  });
  ASSERT_NE(english, voices->end());
  auto wav = espeak->synthesize(english->name,
                                "This is my own voice. I am reading a few sentences aloud, slowly and clearly, "
                                "so that there is enough speech for the speaker encoder to hear.",
                                1.0);
  ASSERT_TRUE(wav) << wav.error().message;
  auto speech = wav_decode(*wav);
  ASSERT_TRUE(speech) << speech.error().text;
  // The ratio is the source rate over the target rate: 32000 Hz would give 2 and half as many
  // samples.
  std::vector<float> at_16k = resample_linear(speech->samples, speech->rate / 16000.0);
  // The check must precede the resize, which would otherwise fill a short recording up with
  // silence and hide the problem.
  ASSERT_GE(at_16k.size(), 6u * 16000u) << "espeak-ng spoke less than six seconds";
  at_16k.resize(6 * 16000);

  auto vector = own_voice_make(kOwnVoiceFolder, at_16k, 16000);
  ASSERT_TRUE(vector) << vector.error().text;
  // The vector goes through the byte record on purpose, as it would between making a voice and
  // using it later.
  auto stored = voice_data_read(voice_data_write(*vector));
  ASSERT_TRUE(stored) << stored.error().text;
  auto voice = own_voice_model_load(kOwnVoiceFolder, *stored, false);
  ASSERT_TRUE(voice) << voice.error().text;
  std::vector<float> samples;
  int chunks = 0;
  ASSERT_TRUE(own_voice_speak(*voice, "aaaaaaaaaaaaaaaaaaaa", [&](AudioChunk chunk) {
    ++chunks;
    samples_append(samples)(std::move(chunk));
  }));
  EXPECT_EQ(chunks, 2);
  // 30 frames of 1920 samples are 57600, or 2.4 s at 24 kHz, spread over the two chunks counted
  // above.
  EXPECT_EQ(samples.size(), 30u * 1920u);
}

}  // namespace
}  // namespace tavro::speech
