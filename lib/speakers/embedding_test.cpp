// Embeddings with tiny models that have the real tensors (tools/fixtures/speaker_models.py).
#include "speakers/embedding.h"

#include <cmath>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "speakers/features.h"
#include "test_paths.h"

namespace tavro::speakers {
namespace {

using ::testing::Each;
using ::testing::StartsWith;

std::filesystem::path embedding_model(const std::string& name) {
  return std::filesystem::path(TAVRO_SPEAKER_MODELS) / (name + ".onnx");
}

// EXPECT, not ASSERT: gtest's fatal assertions return void and do not compile in a function that
// returns a value.
runtime::Session open(const std::string& name) {
  auto session = speaker_model_open(embedding_model(name));
  EXPECT_TRUE(session) << (session ? "" : session.error().display());
  return std::move(*session);
}

// A tone that rises from 120 Hz by 100 Hz per second, plus a steady one near 1,114 Hz (7,000
// rad/s). Because the pitch moves, frames differ from each other and a mix-up of frames and bands
// shows.
std::vector<float> voice(std::size_t samples) {
  std::vector<float> out(samples);
  for (std::size_t i = 0; i < samples; ++i) {
    const float t = static_cast<float>(i) / 16000.0f;
    out[i] = 0.3f * std::sin(2.0f * 3.14159265f * (120.0f + 50.0f * t) * t) + 0.1f * std::sin(7000.0f * t);
  }
  return out;
}

TEST(SpeakerModel, MissingFilesAndFoldersAreNotFound) {
  // The second path is the folder that holds the models: it exists but is no regular file, so both
  // paths end before a session is built.
  for (const auto& path : {embedding_model("no-such-model"), std::filesystem::path(TAVRO_SPEAKER_MODELS)}) {
    auto session = speaker_model_open(path);
    ASSERT_FALSE(session);
    EXPECT_EQ(session.error().display(), "speaker model: " + path.string() + " not found");
    EXPECT_EQ(to_error(session.error()).kind, ErrorKind::NotFound);
  }
}

// The model sees the features band-major with their frame count.
TEST(VoiceEmbedding, FeedsTheFeaturesBandMajor) {
  runtime::Session session = open("echo");
  const std::vector<float> samples = voice(4000);
  const FeatureMatrix features = fbank_features(samples);
  auto embedding = voice_embedding(session, samples);
  ASSERT_TRUE(embedding) << embedding.error().display();
  ASSERT_TRUE(*embedding);
  const std::vector<float>& e = **embedding;
  const std::size_t frames = features.frames;
  // The echo model is expected to answer its whole input: each feature in the order received, then
  // the frame count as one last value.
  ASSERT_EQ(e.size(), kBands * frames + 1);
  // voice_embedding has divided by the norm of features and frame count together. The same norm is
  // rebuilt here, so that multiplying by it gives back the raw values the model saw.
  double squares = 0.0;
  for (float v : features.values) squares += static_cast<double>(v) * v;
  squares += static_cast<double>(frames) * frames;
  const float norm = static_cast<float>(std::sqrt(squares));
  for (std::size_t b = 0; b < kBands; ++b) {
    for (std::size_t t = 0; t < frames; ++t) {
      ASSERT_NEAR(e[b * frames + t] * norm, features.values[t * kBands + b], 1e-4f) << b << " " << t;
    }
  }
  EXPECT_NEAR(e.back() * norm, static_cast<float>(frames), 1e-3f);
}

TEST(VoiceEmbedding, IsUnitLengthOrNothing) {
  runtime::Session angle = open("angle");
  // One sample short of a frame: the outer result is a success and only the optional inside is
  // empty.
  auto none = voice_embedding(angle, voice(399));
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);

  auto embedding = voice_embedding(angle, voice(20000));
  ASSERT_TRUE(embedding && *embedding);
  double squares = 0.0;
  for (float v : **embedding) squares += static_cast<double>(v) * v;
  EXPECT_NEAR(squares, 1.0, 1e-6);

  // One frame: all-zero features, and the model still runs on them.
  runtime::Session echo = open("echo");
  // The mean of a single frame is the frame itself, so normalising leaves 0 in each band. The only
  // value left is the frame count 1, which makes the norm 1 and keeps the last element at 1.
  auto one = voice_embedding(echo, voice(400));
  ASSERT_TRUE(one && *one);
  ASSERT_EQ((*one)->size(), kBands + 1);
  EXPECT_THAT(std::vector<float>((*one)->begin(), (*one)->end() - 1), Each(0.0f));
  EXPECT_NEAR((*one)->back(), 1.0f, 1e-6f);

  runtime::Session zero = open("zero");
  auto zeros = voice_embedding(zero, voice(1000));
  // The norm of zeros is the guard 1e-9, not 0, so the division gives 0 and not NaN.
  ASSERT_TRUE(zeros && *zeros);
  EXPECT_THAT(**zeros, Each(0.0f));
}

TEST(VoiceEmbedding, ModelFaultsAreErrors) {
  struct Case {
    const char* model;
    SpeakerError::Kind kind;
  };
  // NaN comes out of a run that succeeded and is caught by the library's own check, hence Message;
  // the other two faults are reported by the runtime, hence Model.
  for (const Case c : {Case{"nan", SpeakerError::Kind::Message}, Case{"int_embs", SpeakerError::Kind::Model},
                       Case{"no_embs", SpeakerError::Kind::Model}}) {
    runtime::Session session = open(c.model);
    auto embedding = voice_embedding(session, voice(8000));
    ASSERT_FALSE(embedding) << c.model;
    EXPECT_EQ(embedding.error().kind, c.kind) << c.model;
  }
  runtime::Session nan = open("nan");
  EXPECT_EQ(voice_embedding(nan, voice(8000)).error().display(),
            "speaker model: the embedding holds values that are not finite");
  runtime::Session no_embs = open("no_embs");
  // Just the prefix is compared, since the rest is the runtime's own wording.
  EXPECT_THAT(voice_embedding(no_embs, voice(8000)).error().display(), StartsWith("speaker model failed: "));
}

}  // namespace
}  // namespace tavro::speakers
