#include "speech/korean/generate.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "speech/korean/files.h"
#include "speech/korean/sample.h"
#include "speech/testing/scripted_korean.h"
#include "speech/testing/stepping_clock.h"
#include "test_paths.h"

namespace tavro::speech {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

const fs::path kGenerateFixtures = TAVRO_KOREAN_VOICE_FIXTURES;
// The tiny talker ends the line at position 60: a line of n ids (prompt n + 11) makes 50 − n frames.
constexpr std::size_t kEndPosition = 60;

static_assert(predictor_row(5, 100) == 11364);

TEST(KoreanGenerateRules, FrameLimitAndChunkSchedule) {
  const std::pair<std::size_t, std::size_t> limits[] = {{0, 30}, {1, 42}, {39, 498}, {40, 500}, {1000, 500}};
  for (const auto& [ids, limit] : limits) EXPECT_EQ(frame_limit(ids), limit) << ids << " ids";
  EXPECT_EQ(chunk_due(0), 10u);
  EXPECT_EQ(chunk_due(10), 30u);
  EXPECT_EQ(chunk_due(30), 50u);
}

TEST(KoreanGenerateRules, OutputTailAndEmptyCaches) {
  EXPECT_EQ(output_tail(nullptr, 3).error(), SpeechError::synthesis("talker output missing"));
  std::vector<float> values = {1, 2, 3, 4};
  const std::int64_t shape[] = {1, 4};
  const auto tensor = runtime::Tensor::view(std::span(values), shape).value();
  EXPECT_THAT(output_tail(&tensor, 3).value(), ElementsAre(2, 3, 4));
  EXPECT_EQ(output_tail(&tensor, 5).error(), SpeechError::synthesis("talker output too short"));
  auto caches = cache_empty(3);
  ASSERT_TRUE(caches);
  ASSERT_EQ(caches->size(), 3u);
  for (const auto& cache : *caches) {
    EXPECT_THAT(cache.shape().value(), ElementsAre(1, 8, 0, 128));
    EXPECT_TRUE(cache.data<float>().value().empty());
  }
}

class KoreanSpeakTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto set = korean_models_load(kGenerateFixtures / "set", SpeakerToken{kKoreanSpeakerToken}, kKoreanLanguageToken,
                                  kKoreanWarmUpText);
    ASSERT_TRUE(set) << set.error().text;
    set_.emplace(std::move(*set));
  }

  static std::string ids_text(std::size_t n) { return std::string(n, 'a'); }  // one id per letter

  // The first code of frame k of a line of n ids: the tiny talker's winner at its position.
  static float level_of(std::size_t n, std::size_t k) {
    const std::size_t position = n + 10 + k;
    return static_cast<float>((7 * position + 3) % 2048) / 2048.0f;
  }

  std::optional<KoreanModelSet> set_;
  testing::SteppingClock clock_{std::chrono::milliseconds(50), std::chrono::milliseconds(2)};
};

TEST_F(KoreanSpeakTest, OneIdPerLetter) { EXPECT_EQ(tokenizer_encode(set_->tokenizer, ids_text(20)).size(), 20u); }

// The line reaches the sink in chunks, in order, on the calling thread; each frame's audio is the decoder's for
// the code the talker drew there.
TEST_F(KoreanSpeakTest, SpeaksALineInChunks) {
  struct Case {
    std::size_t ids;
    std::uint64_t frames;
    std::vector<std::size_t> chunks;
    double seconds_per_frame;
  };
  const Case cases[] = {
      {20, 30, {19200, 38400}, 0.05},        // chunks at 10 and 30, no last one
      {19, 31, {19200, 38400, 1920}, 0.05},  // a last chunk of one fresh frame
      {1, 42, {19200, 38400, 23040}, 0.05},  // the frame limit of one id
      {48, 2, {3840}, 0.05},                 // two frames: the time between them
      {49, 1, {1920}, 0.0},                  // one frame
      {50, 0, {}, 0.0},                      // the end code at the first frame
      {0, 0, {}, 0.0},                       // no ids
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.ids << " ids");
    std::vector<float> samples;
    std::vector<std::size_t> chunks;
    bool other_thread = false;
    const auto caller = std::this_thread::get_id();
    auto stats = korean_speak(
        *set_, ids_text(c.ids),
        [&](AudioChunk chunk) {
          other_thread |= std::this_thread::get_id() != caller;
          chunks.push_back(chunk.samples.size());
          samples_append(samples)(std::move(chunk));
        },
        clock_);
    ASSERT_TRUE(stats) << stats.error().text;
    EXPECT_EQ(stats->frames, c.frames);
    EXPECT_DOUBLE_EQ(stats->seconds_per_frame, c.seconds_per_frame);
    EXPECT_DOUBLE_EQ(stats->decoder_seconds, chunks.empty() ? 0.0 : 0.002);
    EXPECT_EQ(chunks, c.chunks);
    EXPECT_FALSE(other_thread);
    ASSERT_EQ(samples.size(), c.frames * kFrameSamples);
    for (std::size_t k = 0; k < c.frames; ++k) EXPECT_EQ(samples[k * kFrameSamples], level_of(c.ids, k)) << k;
    EXPECT_TRUE(set_->decoder.has_value()) << "the decoder is back in its slot";
  }
}

// The first chunk goes to the decoder at frame 10 and its audio reaches the sink while frames are still made: the
// clock holds frame 12 until the decoder has finished that chunk.
TEST_F(KoreanSpeakTest, AudioArrivesWhileTheLineIsGenerated) {
  testing::SteppingClock clock(std::chrono::milliseconds(50), std::chrono::milliseconds(2));
  clock.hold_reading(12);
  std::vector<std::size_t> frames_at_chunk;
  auto stats = korean_speak(
      *set_, ids_text(20), [&](AudioChunk) { frames_at_chunk.push_back(clock.readings()); }, clock);
  ASSERT_TRUE(stats) << stats.error().text;
  ASSERT_EQ(stats->frames, 30u);
  ASSERT_EQ(frames_at_chunk.size(), 2u);
  EXPECT_GE(frames_at_chunk[0], 10u) << "sent at frame 10";
  EXPECT_LT(frames_at_chunk[0], 30u) << "the first chunk came before the line's last frame";
}

TEST_F(KoreanSpeakTest, EveryCodeOfAFrameAdvancesTheRandomState) {
  const std::uint64_t before = set_->random_state;
  ASSERT_TRUE(korean_speak(
      *set_, ids_text(20), [](AudioChunk) {}, clock_));
  std::uint64_t expected = before;
  for (int draw = 0; draw < 30 * 16 + 1; ++draw) splitmix64_next(expected);  // 30 frames, then the end code
  EXPECT_EQ(set_->random_state, expected);
}

TEST_F(KoreanSpeakTest, AnEmptyDecoderSlotIsAnError) {
  set_->decoder.reset();
  int delivered = 0;
  auto stats = korean_speak(*set_, "Hello", [&](AudioChunk) { ++delivered; });
  ASSERT_FALSE(stats);
  EXPECT_EQ(stats.error().display(), "speech synthesis: the Korean voice's decoder was lost");
  EXPECT_EQ(delivered, 0);
}

TEST_F(KoreanSpeakTest, ModelOutputsOfTheWrongSizeAreErrors) {
  // The residual embedder gives one row for its 16 codes, not one per id.
  const std::vector<std::int64_t> sixteen(16, 1);
  EXPECT_EQ(embed_ids(set_->residual_embedder, sixteen).error(),
            SpeechError::synthesis("embedding of an unexpected width"));
  auto rows = embed_ids(set_->text_embedder, sixteen);
  ASSERT_TRUE(rows) << rows.error().text;
  EXPECT_EQ(rows->size(), 16 * kEmbeddingWidth);

  // A talker giving two cache tensors where the set counts one.
  auto talker = session_load(kGenerateFixtures, "talker_equal_counts.onnx");
  ASSERT_TRUE(talker) << talker.error().text;
  set_->talker_inputs = talker->input_names();
  set_->talker_outputs = talker->output_names();
  set_->talker = std::move(*talker);
  set_->talker_cache_count = 1;
  auto stats = korean_speak(*set_, "Hello", [](AudioChunk) {});
  ASSERT_FALSE(stats);
  EXPECT_EQ(stats.error(), SpeechError::synthesis("talker cache incomplete"));
  EXPECT_TRUE(set_->decoder.has_value()) << "back in its slot after a failed line";
}

// The cached predictor's tiny model makes code (id + 5 head) mod 2048 win: at step 0 the id is code 0, after that
// the code's row in the joined table.
TEST_F(KoreanSpeakTest, TheCachedPredictorFeedsEachCodeByItsRow) {
  CodecFrame frame{};
  frame[0] = 100;
  const std::vector<float> hidden(kEmbeddingWidth, 0.5f);
  ASSERT_TRUE(code_predict(*set_, hidden, frame));
  EXPECT_EQ(frame[1], 100);
  for (std::size_t i = 1; i + 1 < kFrameCodes; ++i) {
    EXPECT_EQ(frame[i + 1], (predictor_row(i, frame[i]) + 5 * static_cast<std::int64_t>(i)) % 2048) << "code " << i + 1;
  }
}

TEST(KoreanPlainPredictor, DrawsCodeJFromRowJ) {
  base::testing::TempFolder folder("korean-plain");
  for (const auto& entry : fs::directory_iterator(kGenerateFixtures / "set")) {
    if (entry.path().filename() != kCachedCodePredictorFile) {
      fs::create_symlink(entry.path(), folder.path() / entry.path().filename());
    }
  }
  auto set =
      korean_models_load(folder.path(), SpeakerToken{kKoreanSpeakerToken}, kKoreanLanguageToken, kKoreanWarmUpText);
  ASSERT_TRUE(set) << set.error().text;
  ASSERT_TRUE(std::holds_alternative<PlainPredictor>(set->code_predictor));
  CodecFrame frame{};
  frame[0] = 2040;
  const std::vector<float> hidden(kEmbeddingWidth, 0.5f);
  ASSERT_TRUE(code_predict(*set, hidden, frame));
  for (std::size_t j = 1; j < kFrameCodes; ++j) EXPECT_EQ(frame[j], (2040 + static_cast<std::int64_t>(j)) % 2048);
  // And a whole line with it.
  std::vector<float> samples;
  auto stats = korean_speak(*set, "aaaaaaaaaaaaaaaaaaaa", samples_append(samples));
  ASSERT_TRUE(stats) << stats.error().text;
  EXPECT_EQ(stats->frames, 30u);
}

// An own voice: position 7 of the prompt is the pad row plus the speaker vector (2148's row is not used).
TEST(KoreanPrompt, AnOwnVoicesVectorTakesPositionSeven) {
  std::vector<float> vector(kSpeakerVectorWidth);
  for (std::size_t j = 0; j < vector.size(); ++j) vector[j] = static_cast<float>(j) / 100.0f;
  auto own =
      korean_models_load(kGenerateFixtures / "set", SpeakerVector{vector}, kEnglishLanguageToken, kEnglishWarmUpText);
  ASSERT_TRUE(own) << own.error().text;
  const std::int64_t ids[] = {72, 101};
  auto prompt = korean_prompt(*own, ids);
  ASSERT_TRUE(prompt) << prompt.error().text;
  ASSERT_EQ(prompt->rows.size(), (2 + 11) * kEmbeddingWidth);
  ASSERT_EQ(prompt->pad.size(), kEmbeddingWidth);
  for (std::size_t j = 0; j < kEmbeddingWidth; ++j) {
    ASSERT_EQ(prompt->rows[7 * kEmbeddingWidth + j], prompt->pad[j] + vector[j]) << j;
  }
  // The tiny embedders: row j of an id is sin(id (j + 1) 1e-4), cos on the codec side.
  for (std::size_t j = 0; j < 100; ++j) {
    ASSERT_NEAR(prompt->pad[j], std::sin(151671.0 * static_cast<double>(j + 1) * 1e-4), 1e-4) << j;
  }
  // Position 6 is the pad row plus 2157's codec row, position 8 the text start plus the codec pad.
  EXPECT_NEAR(prompt->rows[6 * kEmbeddingWidth], prompt->pad[0] + std::cos(2157 * 1e-4), 1e-5);
  EXPECT_NEAR(prompt->rows[8 * kEmbeddingWidth], std::sin(151672 * 1e-4) + std::cos(2148 * 1e-4), 1e-5);
  // Without the vector the speaker token's codec row goes there.
  auto token =
      korean_models_load(kGenerateFixtures / "set", SpeakerToken{2864}, kEnglishLanguageToken, kEnglishWarmUpText);
  ASSERT_TRUE(token);
  auto plain = korean_prompt(*token, ids);
  ASSERT_TRUE(plain);
  EXPECT_NEAR(plain->rows[7 * kEmbeddingWidth + 1], prompt->pad[1] + std::cos(2864 * 2e-4), 1e-5);
}

TEST_F(KoreanSpeakTest, TheMeasureKeepsTheSecondLinesSlowerSide) {
  set_->seconds_per_frame = 9;
  ASSERT_TRUE(model_set_measure(*set_, clock_));
  EXPECT_DOUBLE_EQ(set_->seconds_per_frame, 0.05) << "0.05 s per frame against 0.002 / 20 of the decoder";

  testing::SteppingClock slow_decoder(std::chrono::milliseconds(50), std::chrono::seconds(2));
  ASSERT_TRUE(model_set_measure(*set_, slow_decoder));
  EXPECT_DOUBLE_EQ(set_->seconds_per_frame, 0.1) << "2 s per decoder run / 20";

  set_->warm_up_text = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";  // 50 ids: no frame
  ASSERT_TRUE(model_set_measure(*set_, clock_));
  EXPECT_EQ(set_->seconds_per_frame, 0.0);
}

TEST(KoreanVoiceLoad, LoadsAndMeasuresTheVoice) {
  testing::SteppingClock clock(std::chrono::milliseconds(40), std::chrono::milliseconds(1));
  auto voice = korean_voice_load(kGenerateFixtures / "set", clock);
  ASSERT_TRUE(voice) << voice.error().text;
  EXPECT_DOUBLE_EQ(voice->seconds_per_frame, 0.04);
  EXPECT_EQ(std::get<SpeakerToken>(voice->voice).token, 2864u);
  EXPECT_EQ(voice->language_token, 2064u);
  EXPECT_EQ(voice->warm_up_text, "네, 알겠습니다.");
}

// A folder lacking only the cached predictor is installed but not usable; the load says so before opening any of
// its (here empty, unloadable) models.
TEST(KoreanVoiceLoad, WithoutTheCachedPredictorNothingOpens) {
  base::testing::TempFolder folder("korean-uncached");
  testing::korean_voice_files(folder);
  fs::remove(folder.path() / kCachedCodePredictorFile);
  ASSERT_TRUE(korean_voice_installed(folder.path()));
  auto voice = korean_voice_load(folder.path());
  ASSERT_FALSE(voice);
  EXPECT_EQ(voice.error().display(),
            "speech synthesis: the Korean voice runs only under CUDA or with code_predictor_cache.onnx");
}

}  // namespace
}  // namespace tavro::speech
