// The embedded Parakeet feature graph against numpy's computation of the same features
// (tools/graphs/parakeet_logmel_reference.py), and its lengths and short inputs.
#include "asr/parakeet/features.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/files.h"
#include "runtime/session_builder.h"
#include "test_paths.h"

namespace tavro::asr {
namespace {

using ::testing::ElementsAre;

std::string reference(const std::string& name) { return std::string(TAVRO_FEATURES_REFERENCE) + "/" + name; }

// Reads a file of raw 32-bit floats in the machine's own byte order. A missing file records a
// failure and gives an empty vector, so the caller's size check fails as well instead of indexing
// past the end.
std::vector<float> features_read_floats(const std::string& name) {
  auto bytes = base::read_file(reference(name), 8u << 20);
  EXPECT_TRUE(bytes) << name;
  if (!bytes) return {};
  std::vector<float> values(bytes->size() / sizeof(float));
  // The bytes are copied because reading them through a float pointer would break the aliasing and
  // alignment rules.
  std::memcpy(values.data(), bytes->data(), values.size() * sizeof(float));
  return values;
}

struct FeaturesOutput {
  std::vector<std::int64_t> shape;
  std::vector<float> features;
  std::int64_t length = 0;
};

class ParakeetFeatures : public ::testing::Test {
 protected:
  // A failed ASSERT here makes GoogleTest skip the test body, so the tests can use graph_ without
  // checking that it holds a session.
  void SetUp() override {
    auto builder = runtime::cpu_session_builder();
    ASSERT_TRUE(builder);
    auto session = builder->build_from_memory(parakeet_features_graph());
    ASSERT_TRUE(session) << session.error().message;
    graph_.emplace(std::move(*session));
  }

  // Runs one row through the graph, with `valid` as its length, which may differ from the size of
  // `wave`. Both tensors are views, so `wave` and `valid` must outlive the call to graph_->run;
  // taking them by value keeps them alive until this method returns.
  FeaturesOutput run(std::vector<float> wave, std::int64_t valid) {
    const std::int64_t wave_shape[] = {1, static_cast<std::int64_t>(wave.size())};
    const std::int64_t lens_shape[] = {1};
    auto waveforms = runtime::Tensor::view(std::span(wave), wave_shape);
    auto lens = runtime::Tensor::view(std::span(&valid, 1), lens_shape);
    EXPECT_TRUE(waveforms && lens);
    const runtime::Input inputs[] = {{"waveforms", &*waveforms}, {"waveforms_lens", &*lens}};
    auto outputs = graph_->run(inputs);
    EXPECT_TRUE(outputs) << outputs.error().message;
    if (!outputs) return {};
    // Inputs are given by name but outputs are read by position: 0 is the features, 1 the lengths.
    // The name test below fixes that order.
    auto features = (*outputs)[0].data<float>();
    // The values are copied out because `outputs` is destroyed on return.
    return FeaturesOutput{.shape = *(*outputs)[0].shape(),
                          .features = std::vector<float>(features->begin(), features->end()),
                          .length = (*(*outputs)[1].data<std::int64_t>())[0]};
  }

  // Optional because the session can only be built in SetUp, after the fixture is constructed.
  std::optional<runtime::Session> graph_;
};

TEST_F(ParakeetFeatures, HasTheNamesTheRecognizerUses) {
  EXPECT_THAT(graph_->input_names(), ElementsAre("waveforms", "waveforms_lens"));
  EXPECT_THAT(graph_->output_names(), ElementsAre("features", "features_lens"));
}

TEST_F(ParakeetFeatures, MatchNumpyWithin1e4) {
  for (const std::string name : {"speech", "partial"}) {
    auto valid = base::read_file(reference(name + ".lens.txt"), 64);
    ASSERT_TRUE(valid);
    const std::vector<float> wave = features_read_floats(name + ".input.f32");
    const std::vector<float> expected = features_read_floats(name + ".features.f32");
    // The length comes from its own text file, not from the wave's size, so a reference may have
    // fewer valid samples than it holds; the frame count still follows the full size.
    const FeaturesOutput out = run(wave, std::stoll(*valid));
    const auto frames = static_cast<std::int64_t>(parakeet_feature_frames(wave.size()));
    ASSERT_THAT(out.shape, ElementsAre(1, 128, frames)) << name;
    ASSERT_EQ(out.features.size(), expected.size()) << name;
    EXPECT_EQ(out.length, std::stoll(*valid) / 160) << name;
    float worst = 0.0f;
    std::size_t worst_at = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const float diff = std::fabs(out.features[i] - expected[i]);
      if (!(diff <= worst)) {
        worst = diff;
        worst_at = i;
      }
    }
    // Features lie band by band, so the index splits by the frame count: with 101 frames, index
    // 205 is band 2, frame 3.
    EXPECT_LT(worst, 1e-4f) << name << ": mel " << worst_at / frames << " frame " << worst_at % frames;
  }
}

TEST_F(ParakeetFeatures, OneSecondGives101FramesOfWhichTheLastIsZero) {
  std::vector<float> wave(16000);
  for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = 0.3f * std::sin(0.05f * static_cast<float>(i));
  const FeaturesOutput out = run(wave, 16000);
  // 16000 / 160 + 1 = 101 frames, but the length is 16000 / 160 = 100, so frame 100 lies past the
  // valid ones and must be zero in each band.
  ASSERT_THAT(out.shape, ElementsAre(1, 128, 101));
  EXPECT_EQ(out.length, 100);
  for (std::size_t m = 0; m < 128; ++m) EXPECT_EQ(out.features[m * 101 + 100], 0.0f) << m;
}

TEST_F(ParakeetFeatures, TooFewFramesForADeviationGiveZeros) {
  // 100 samples: no valid frame; 200 and 319: one, whose deviation would divide by zero.
  for (const std::size_t samples : {100u, 200u, 319u}) {
    std::vector<float> wave(samples);
    // The wave runs between about -0.3 and 0.3, so zero features come from the short length and
    // not from silent input.
    for (std::size_t i = 0; i < samples; ++i) wave[i] = (i % 7) * 0.1f - 0.3f;
    const FeaturesOutput out = run(wave, static_cast<std::int64_t>(samples));
    EXPECT_EQ(out.length, static_cast<std::int64_t>(samples / 160)) << samples;
    // 100 samples give 1 frame in the output, 200 and 319 give 2, although the valid lengths are
    // 0, 1 and 1.
    ASSERT_EQ(out.features.size(), 128 * parakeet_feature_frames(samples)) << samples;
    for (const float value : out.features) ASSERT_EQ(value, 0.0f) << samples;
  }
}

TEST_F(ParakeetFeatures, LengthsBeyondTheSamplesAreClamped) {
  std::vector<float> wave(1600);
  for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = 0.2f * std::sin(0.3f * static_cast<float>(i));
  const FeaturesOutput exact = run(wave, 1600);
  const FeaturesOutput beyond = run(wave, 1'000'000);
  // The length is clamped to the 1600 samples present, and 1600 / 160 = 10. The features must then
  // equal those of the exact length bit for bit.
  EXPECT_EQ(beyond.length, 10);
  EXPECT_EQ(beyond.features, exact.features);
  // A negative length is clamped to 0 samples, hence no valid frames.
  const FeaturesOutput negative = run(wave, -5);
  EXPECT_EQ(negative.length, 0);
}

}  // namespace
}  // namespace tavro::asr
