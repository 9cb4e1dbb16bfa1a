// Parakeet end to end on the scripted model folder (tools/fixtures/parakeet_model.py): features, encoder and
// decoder sessions, timing, confidences, term boosting, and the model answers that must fail.
#include "asr/parakeet/parakeet.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "asr/transcript.h"
#include "base/files.h"
#include "base/json.h"
#include "base/testing/temp_folder.h"
#include "test_paths.h"

namespace tavro::asr {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

const std::filesystem::path kParakeetFolder = TAVRO_PARAKEET_FIXTURE;

// One second of a tone: 101 feature frames of length 100, 13 encoder frames.
std::vector<float> one_second() {
  std::vector<float> samples(16000);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.25f * std::sin(0.07f * static_cast<float>(i));
  return samples;
}

// `which` is a key of expected.json, "plain" or "boosted" in these tests. Each entry supplies a
// confidence, so expect_words can read the wanted one without checking it.
std::vector<TimedWord> expected_words(const std::string& which) {
  auto text = base::read_file(kParakeetFolder / "expected.json", 1 << 20);
  EXPECT_TRUE(text);
  auto json = base::parse_json(*text);
  EXPECT_TRUE(json);
  std::vector<TimedWord> words;
  for (const auto& w : (*json)[which]) {
    words.push_back({.text = w["text"].get<std::string>(),
                     .start = w["start"].get<float>(),
                     .confidence = w["confidence"].get<float>()});
  }
  return words;
}

// The sizes are compared first so that the loop stays within both lists. A failed ASSERT leaves
// only this helper; the calling test goes on. Starts and confidences are allowed small differences
// because they come from floating-point work in the model sessions.
void expect_words(const std::vector<TimedWord>& got, const std::vector<TimedWord>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].text, want[i].text) << i;
    EXPECT_NEAR(got[i].start, want[i].start, 1e-6) << i;
    ASSERT_TRUE(got[i].confidence) << i;
    EXPECT_NEAR(*got[i].confidence, *want[i].confidence, 1e-5) << i;
  }
}

// Loads from the scripted folder on the CPU. Tests replace one of the two model files to get a
// certain behaviour while the other stays as it is.
AsrResult<Parakeet> parakeet_load(std::string_view encoder = kParakeetEncoderFile,
                                  std::string_view decoder = kParakeetDecoderFile) {
  return parakeet_load_files(kParakeetFolder, runtime::Cpu{}, encoder, decoder);
}

TEST(Parakeet, LoadsTheFolder) {
  auto loaded = parakeet_load();
  ASSERT_TRUE(loaded) << loaded.error().display();
  Parakeet& parakeet = *loaded;
  // The scripted vocabulary has 12 pieces, with the blank as the last id, 11. A piece that begins
  // a word carries its space, as " the" does.
  EXPECT_EQ(parakeet.vocab.size(), 12u);
  EXPECT_EQ(parakeet.blank, 11u);
  EXPECT_EQ(parakeet.vocab[1], " the");
  // Anything but DirectML leaves the time axis unpadded: multiples of 1 and no minimum.
  EXPECT_EQ(parakeet.frame_bucket, 1u);
  EXPECT_EQ(parakeet.min_frames, 0u);
  EXPECT_TRUE(parakeet.boost.empty());
  EXPECT_TRUE(parakeet.in_process());
  EXPECT_FALSE(parakeet.has_context());
  EXPECT_FALSE(parakeet.is_streaming());
  EXPECT_EQ(parakeet.speed(), DeviceSpeed::RealTime);
  EXPECT_EQ(parakeet.describe(),
            "Parakeet { preprocessor: session, encoder: session, decoder: session, vocab: 12 pieces, blank: 11, "
            "frame_bucket: 1, min_frames: 0, accelerator: CPU, boost: 0 terms }");
}

TEST(Parakeet, ReturnsTheScriptedPieces) {
  auto loaded = parakeet_load();
  ASSERT_TRUE(loaded) << loaded.error().display();
  Parakeet& parakeet = *loaded;
  auto transcript = parakeet_run(parakeet, one_second());
  ASSERT_TRUE(transcript) << transcript.error().display();
  expect_words(transcript->words, expected_words("plain"));
  // The pieces' texts are joined as they are, and the space before the first word is not part of
  // the result.
  EXPECT_EQ(words_text(transcript->words), "the Cotlin sat.");
  EXPECT_EQ(transcript->mean_log_prob, std::nullopt);
  // The same through the interface, and for a stretch (offset and flag do not matter).
  Recognizer& recognizer = parakeet;
  EXPECT_EQ(*recognizer.transcribe(one_second()), *transcript);
  // The offset of 48000 samples changes nothing in the transcript, so word times count from the
  // start of the stretch and a caller wanting absolute times has to add the offset.
  EXPECT_EQ(*recognizer.transcribe_stretch(48000, one_second(), true), *transcript);
  EXPECT_TRUE(recognizer.warm_up());
}

TEST(Parakeet, TermsPullDecodingTowardsTheirSpellingAndClearUndoesIt) {
  auto loaded = parakeet_load();
  ASSERT_TRUE(loaded) << loaded.error().display();
  Parakeet& parakeet = *loaded;
  const std::vector<std::string> terms = {"Kotlin"};
  parakeet.set_terms(terms);
  auto boosted = parakeet_run(parakeet, one_second());
  ASSERT_TRUE(boosted);
  // The boosted run has its own expected list, since starts and confidences are compared along
  // with the texts.
  expect_words(boosted->words, expected_words("boosted"));
  EXPECT_EQ(words_text(boosted->words), "the Kotlin sat.");
  // Nothing carries over from one stretch to the next.
  EXPECT_EQ(*parakeet_run(parakeet, one_second()), *boosted);

  // clear acts on the loaded recognizer, so the models need not be loaded again to get the plain
  // spelling back.
  parakeet.clear();
  auto plain = parakeet_run(parakeet, one_second());
  ASSERT_TRUE(plain);
  EXPECT_EQ(words_text(plain->words), "the Cotlin sat.");
}

TEST(Parakeet, AnEmptyStretchRunsNothing) {
  // A decoder that would fail on its first token proves that nothing ran.
  auto loaded = parakeet_load(kParakeetEncoderFile, "decoder-states.onnx");
  ASSERT_TRUE(loaded) << loaded.error().display();
  Parakeet& parakeet = *loaded;
  // The same decoder file makes a one-second stretch fail in ModelAnswersOfTheWrongShapeFail, so
  // success here means the decoder was never asked.
  auto transcript = parakeet_run(parakeet, {});
  ASSERT_TRUE(transcript);
  EXPECT_TRUE(transcript->words.empty());
}

TEST(Parakeet, CannotSwitchLanguage) {
  auto loaded = parakeet_load();
  ASSERT_TRUE(loaded) << loaded.error().display();
  Parakeet& parakeet = *loaded;
  // Even "en" is refused: the call reports a Model error naming the language and does not pretend
  // to have switched.
  auto set = parakeet.set_language("en");
  ASSERT_FALSE(set);
  EXPECT_EQ(set.error(), AsrError::model("cannot switch to en"));
}

TEST(Parakeet, EncodedLengthsBoundTheFramesDecoded) {
  struct Case {
    const char* encoder;
    const char* text;
  };
  // One second gives 13 encoder frames, and the length the encoder reports decides how many of
  // them are decoded. With six, the full stop is lost because its piece comes after frame 5. A
  // negative length counts as no frames: the result is an empty transcript, not an error.
  const Case cases[] = {
      {"encoder-long.onnx", "the Cotlin sat."},  // longer than the output: capped at it
      {"encoder-six.onnx", "the Cotlin sat"},    // frames 0 to 5 only
      {"encoder-negative.onnx", ""},
  };
  for (const auto& c : cases) {
    auto loaded = parakeet_load(c.encoder);
    ASSERT_TRUE(loaded) << loaded.error().display();
    Parakeet& parakeet = *loaded;
    auto transcript = parakeet_run(parakeet, one_second());
    ASSERT_TRUE(transcript) << c.encoder << ": " << transcript.error().display();
    EXPECT_EQ(words_text(transcript->words), c.text) << c.encoder;
  }
}

TEST(Parakeet, TenTokensAtMostPerFrame) {
  // This decoder keeps emitting a piece without moving on by itself, so only the limit of ten per
  // frame brings decoding to the next frame and to an end.
  auto loaded = parakeet_load(kParakeetEncoderFile, "decoder-cap.onnx");
  ASSERT_TRUE(loaded) << loaded.error().display();
  Parakeet& parakeet = *loaded;
  auto transcript = parakeet_run(parakeet, one_second());
  ASSERT_TRUE(transcript);
  ASSERT_EQ(transcript->words.size(), 130u);  // 13 frames × 10
  // Word 129 is the tenth of frame 12, as 12 × 10 + 9 = 129. An encoder frame lasts 0.08 s, so it
  // starts at 0.96 s, and all ten words of a frame share that frame's time.
  EXPECT_FLOAT_EQ(transcript->words[129].start, 12 * 0.08f);
}

TEST(Parakeet, ModelAnswersOfTheWrongShapeFail) {
  struct Case {
    const char* encoder;
    const char* decoder;
    const char* error;
  };
  // The first case has an encoder width of 512 where kParakeetEncoderWidth is 1024. In the second,
  // 12 values for 12 pieces leave nothing for the durations, which a Token-and-Duration Transducer
  // also has to score. The third has decoder states of the wrong size. The prefix "unexpected
  // model: " comes from display() and marks the Model kind.
  const Case cases[] = {
      {"encoder-narrow.onnx", kParakeetDecoderFile,
       "unexpected model: encoder output of shape [1, 512, 13], expected [1, 1024, T]"},
      {kParakeetEncoderFile, "decoder-short.onnx",
       "unexpected model: decoder output of 12 values for a vocabulary of 12"},
      {kParakeetEncoderFile, "decoder-states.onnx",
       "unexpected model: decoder states of 640 and 640 values, expected 1280"},
  };
  for (const auto& c : cases) {
    auto loaded = parakeet_load(c.encoder, c.decoder);
    // Loading succeeds for all three, since these shapes are checked when a stretch is run and not
    // when the sessions are built.
    ASSERT_TRUE(loaded) << loaded.error().display();
    Parakeet& parakeet = *loaded;
    for (int run = 0; run < 2; ++run) {  // the recognizer stays usable and fails the same way
      auto transcript = parakeet_run(parakeet, one_second());
      ASSERT_FALSE(transcript) << c.encoder << " " << c.decoder;
      EXPECT_EQ(transcript.error().display(), c.error);
    }
  }
}

TEST(ParakeetLoad, FailuresNameTheirKind) {
  base::testing::TempFolder empty;
  // The folder lacks the models as well, yet the error names vocab.txt, because the vocabulary is
  // read before any session is built.
  auto no_vocab = parakeet_load_files(empty.path(), runtime::Cpu{}, kParakeetEncoderFile, kParakeetDecoderFile);
  ASSERT_FALSE(no_vocab);
  EXPECT_EQ(no_vocab.error(), AsrError::read((empty.path() / "vocab.txt").string(), "the file does not exist"));

  // Here the vocabulary and the feature graph load, so the failure comes from the encoder. The
  // runtime's message is kept, which is why the file's name can be found in it.
  auto no_encoder = parakeet_load_files(kParakeetFolder, runtime::Cpu{}, "missing.onnx", kParakeetDecoderFile);
  ASSERT_FALSE(no_encoder);
  EXPECT_EQ(no_encoder.error().kind, AsrError::Kind::Inference);
  EXPECT_THAT(no_encoder.error().display(), HasSubstr("missing.onnx"));

  // This build has no DirectML: the encoder cannot be placed there.
  auto direct_ml =
      parakeet_load_files(kParakeetFolder, runtime::DirectMl{}, kParakeetEncoderFile, kParakeetDecoderFile);
  // The feature session is built on the CPU whatever the accelerator, so loading gets as far as
  // the encoder before it fails.
  ASSERT_FALSE(direct_ml);
  EXPECT_EQ(direct_ml.error().kind, AsrError::Kind::Inference);
}

TEST(ParakeetLoad, PrefersThe8BitPairWhenBothFilesExist) {
  base::testing::TempFolder folder;
  for (const char* name : {"vocab.txt", kParakeetEncoderDataFile}) {
    std::filesystem::copy_file(kParakeetFolder / name, folder.path() / name);
  }
  // The 8-bit encoder is the fixture's encoder (its weights file keeps its name); the 8-bit decoder is the one
  // that always says "s", so the words tell which pair loaded.
  std::filesystem::copy_file(kParakeetFolder / kParakeetEncoderFile, folder.path() / kParakeetEncoderInt8File);
  // Only the encoder of the pair is there so far.
  EXPECT_FALSE(parakeet_has_int8(folder.path()));
  std::filesystem::create_directory(folder.path() / kParakeetDecoderInt8File);
  EXPECT_FALSE(parakeet_has_int8(folder.path()));  // a folder is not a file
  std::filesystem::remove(folder.path() / kParakeetDecoderInt8File);
  std::filesystem::copy_file(kParakeetFolder / "decoder-cap.onnx", folder.path() / kParakeetDecoderInt8File);
  ASSERT_TRUE(parakeet_has_int8(folder.path()));

  auto parakeet = load_parakeet(folder.path(), runtime::Cpu{});
  ASSERT_TRUE(parakeet) << parakeet.error().display();
  auto transcript = parakeet_run(*parakeet, one_second());
  ASSERT_TRUE(transcript);
  // 130 words, ten for each of 13 frames, are the mark of decoder-cap.onnx. The full-precision
  // encoder and decoder were not copied into this folder, so choosing that pair would have failed
  // at loading.
  EXPECT_EQ(transcript->words.size(), 130u);
}

TEST(ParakeetSizes, MemoryNeedCountsTheFullPrecisionFiles) {
  base::testing::TempFolder folder;
  // Files that do not exist count as 0 bytes, so an empty folder needs 0 and is not an error.
  EXPECT_EQ(parakeet_memory_needed(folder.path()), 0u);
  folder.sized(kParakeetEncoderFile, 1000);
  folder.sized(kParakeetEncoderDataFile, 600'000'000);
  folder.sized(kParakeetDecoderFile, 2999);
  // The 8-bit file is there to show that its 7777 bytes are left out of the sum.
  folder.sized(kParakeetEncoderInt8File, 7777);
  // The sum is 1000 + 600,000,000 + 2999 = 600,003,999, and a fifth of it, 120,000,799.8, is cut
  // to a whole number.
  EXPECT_EQ(parakeet_memory_needed(folder.path()), 600'003'999u + 120'000'799u);
}

TEST(ParakeetSizes, EncoderTimeAxis) {
  struct Case {
    std::size_t frames, min_frames, bucket, axis;
  };
  // In the first case the minimum of 1280 wins over 101 and is already 8 × 160, so rounding adds
  // nothing. In the last one the bucket of 0 is treated as 1 and the 7 frames stay as they are.
  const Case cases[] = {
      {101, 1280, 160, 1280},   // one second on DirectML: padded to 12.8 s
      {1301, 1280, 160, 1440},  // thirteen seconds: the next multiple of 160
      {1440, 1280, 160, 1440},
      {101, 0, 1, 101},  // the CPU takes the frames as they are
      {7, 0, 0, 7},
  };
  for (const auto& c : cases) EXPECT_EQ(parakeet_encoder_frames(c.frames, c.min_frames, c.bucket), c.axis) << c.frames;
}

}  // namespace
}  // namespace tavro::asr
