// Whisper's embedded feature graphs against numpy's computation of the same features
// (tools/graphs/whisper_logmel_reference.py): a short stretch padded to 30 s, and a long one cut to 30 s.
#include "asr/whisper/features.h"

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

// Files over 8 MiB are beyond the read limit; the largest feature set needs 128 × 3000 × 4 =
// 1,536,000 bytes. A failed read is recorded and gives an empty vector, so the size check in the
// caller stops the comparison.
std::vector<float> read_floats_in_features(const std::string& name) {
  auto bytes = base::read_file(std::string(TAVRO_WHISPER_FEATURES_REFERENCE) + "/" + name, 8u << 20);
  EXPECT_TRUE(bytes) << name;
  if (!bytes) return {};
  // The division rounds down, so the byte count copied below is a whole number of floats.
  std::vector<float> values(bytes->size() / sizeof(float));
  std::memcpy(values.data(), bytes->data(), values.size() * sizeof(float));
  return values;
}

// Holds copies, because the tensors they come from end with run.
struct Output {
  std::vector<std::int64_t> shape;
  std::vector<float> features;
  std::vector<std::int64_t> lengths;
};

// Sends one row through a newly built graph. On a failed build or run it returns an empty Output,
// whose empty shape then fails the caller's assertion.
Output run(std::size_t mels, std::vector<float> wave) {
  auto builder = runtime::cpu_session_builder();
  EXPECT_TRUE(builder);
  auto session = builder->build_from_memory(whisper_features_graph(mels));
  EXPECT_TRUE(session) << session.error().message;
  if (!session) return {};
  EXPECT_THAT(session->input_names(), ElementsAre("waveforms", "waveforms_lens"));
  // The order is checked as well as the names, since the results below are picked by position: 0
  // for the features, 1 for the lengths.
  EXPECT_THAT(session->output_names(), ElementsAre("features", "features_lens"));
  // The length tensor is a view of this variable, so it must outlive the run.
  std::int64_t count = static_cast<std::int64_t>(wave.size());
  const std::int64_t wave_shape[] = {1, count};
  const std::int64_t lens_shape[] = {1};
  auto waveforms = runtime::Tensor::view(std::span(wave), wave_shape);
  auto lens = runtime::Tensor::view(std::span(&count, 1), lens_shape);
  const runtime::Input inputs[] = {{"waveforms", &*waveforms}, {"waveforms_lens", &*lens}};
  auto outputs = session->run(inputs);
  EXPECT_TRUE(outputs) << outputs.error().message;
  if (!outputs) return {};
  auto features = (*outputs)[0].data<float>();
  auto lengths = (*outputs)[1].data<std::int64_t>();
  return {.shape = *(*outputs)[0].shape(),
          .features = std::vector<float>(features->begin(), features->end()),
          .lengths = std::vector<std::int64_t>(lengths->begin(), lengths->end())};
}

TEST(WhisperFeatures, MatchNumpyForBothBandCounts) {
  for (const std::size_t mels : {80u, 128u}) {
    for (const std::string name : {"short", "long"}) {
      const std::vector<float> expected = read_floats_in_features(name + "." + std::to_string(mels) + ".f32");
      const Output out = run(mels, read_floats_in_features(name + ".input.f32"));
      ASSERT_THAT(out.shape, ElementsAre(1, static_cast<std::int64_t>(mels), 3000)) << name;
      EXPECT_THAT(out.lengths, ElementsAre(3000));
      // An assertion and not an expectation: the loop below indexes both vectors by the same i.
      ASSERT_EQ(out.features.size(), expected.size()) << name;
      float worst = 0.0f;
      std::size_t worst_at = 0;
      std::size_t loose = 0;  // values more than 1e-3 away
      for (std::size_t i = 0; i < expected.size(); ++i) {
        const float diff = std::fabs(out.features[i] - expected[i]);
        if (diff > 1e-3f) ++loose;
        if (!(diff <= worst)) {
          worst = diff;
          worst_at = i;
        }
      }
      // Values lie row by row with 3000 frames per mel, so index 6005 is mel 2, frame 5.
      const std::string where = std::to_string(mels) + " " + name + ": mel " + std::to_string(worst_at / 3000) +
                                " frame " + std::to_string(worst_at % 3000);
      if (mels == 80) {
        EXPECT_LT(worst, 1e-5f) << where;  // transformed in 64-bit floats
      } else {
        // In 32-bit floats the quietest bins lose precision: a few values of the quiet stretch move by up to 1e-2.
        EXPECT_LT(worst, 1e-2f) << where;
        // The 128-band window has 384,000 values, so fewer than 384 may be off by more than 1e-3.
        EXPECT_LT(loose, expected.size() / 1000) << where;
      }
    }
  }
}

TEST(WhisperFeatures, SilenceIsFlat) {
  // All zeros: every value is clipped to 1e-10, so the whole window reads (−10 + 4) / 4.
  const Output out = run(80, std::vector<float>(16000, 0.0f));
  // One second of zeros still fills the whole window: 80 × 3000 = 240,000 values.
  ASSERT_EQ(out.features.size(), 80u * 3000u);
  // The floor relative to the maximum plays no part here: the maximum is −10, so that floor is
  // −18, below what is already there.
  for (const float value : out.features) ASSERT_FLOAT_EQ(value, -1.5f);
}

}  // namespace
}  // namespace tavro::asr
