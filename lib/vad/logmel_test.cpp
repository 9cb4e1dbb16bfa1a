// The embedded log-mel feature graph against numpy's computation of the same features
// (tools/graphs/logmel_reference.py).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/files.h"
#include "runtime/session_builder.h"
#include "test_paths.h"
#include "vad/turn.h"

namespace tavro::vad {
namespace {

using ::testing::ElementsAre;

std::vector<float> read_floats(const std::string& name) {
  auto bytes = base::read_file(std::string(TAVRO_LOGMEL_REFERENCE) + "/" + name, 8u << 20);
  EXPECT_TRUE(bytes) << name;
  if (!bytes) return {};
  std::vector<float> values(bytes->size() / sizeof(float));
  std::memcpy(values.data(), bytes->data(), values.size() * sizeof(float));
  return values;
}

class LogMelGraph : public ::testing::TestWithParam<const char*> {};

TEST_P(LogMelGraph, MatchesTheNumpyReference) {
  std::vector<float> wave = read_floats(std::string(GetParam()) + ".input.f32");
  const std::vector<float> expected = read_floats(std::string(GetParam()) + ".features.f32");
  ASSERT_EQ(expected.size(), 80u * 800);

  auto builder = runtime::cpu_session_builder();
  ASSERT_TRUE(builder);
  auto graph = builder->build_from_memory(turn_features_graph_bytes());
  ASSERT_TRUE(graph) << graph.error().message;
  EXPECT_THAT(graph->input_names(), ElementsAre("waveforms", "waveforms_lens"));
  EXPECT_THAT(graph->output_names(), ElementsAre("features", "features_lens"));

  const std::int64_t wave_shape[] = {1, static_cast<std::int64_t>(wave.size())};
  std::int64_t length = static_cast<std::int64_t>(wave.size());
  const std::int64_t lens_shape[] = {1};
  auto waveforms = runtime::Tensor::view(std::span(wave), wave_shape);
  auto lens = runtime::Tensor::view(std::span(&length, 1), lens_shape);
  ASSERT_TRUE(waveforms && lens);
  const runtime::Input inputs[] = {{"waveforms", &*waveforms}, {"waveforms_lens", &*lens}};
  auto outputs = graph->run(inputs);
  ASSERT_TRUE(outputs) << outputs.error().message;

  EXPECT_THAT(*(*outputs)[0].shape(), ElementsAre(1, 80, 800));
  EXPECT_THAT(*(*outputs)[1].data<std::int64_t>(), ElementsAre(3000));
  auto features = (*outputs)[0].data<float>();
  ASSERT_TRUE(features);
  float worst = 0.0f;
  std::size_t worst_at = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const float diff = std::fabs((*features)[i] - expected[i]);
    if (diff > worst) {
      worst = diff;
      worst_at = i;
    }
  }
  // Both compute in the same precisions; what is left is the rounding of the last float steps.
  EXPECT_LT(worst, 1e-5f) << "mel " << worst_at / 800 << " frame " << worst_at % 800;
}

INSTANTIATE_TEST_SUITE_P(Cases, LogMelGraph, ::testing::Values("full", "short"));

}  // namespace
}  // namespace tavro::vad
