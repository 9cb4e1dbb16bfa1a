// The filterbank against numpy's computation of the same definition (tools/fixtures/fbank_reference.py).
#include "speakers/features.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/files.h"
#include "test_paths.h"

namespace tavro::speakers {
namespace {

// The file is read as raw 32-bit floats in the machine's own byte order, with no header. A failed
// read is only an EXPECT failure and gives an empty vector, so a caller has to check the size
// itself before it indexes.
std::vector<float> read_floats(const std::string& name) {
  auto bytes = base::read_file(std::string(TAVRO_FBANK_REFERENCE) + "/" + name, 8u << 20);
  EXPECT_TRUE(bytes) << name;
  if (!bytes) return {};
  // The division drops a trailing partial float, and the copy length is taken from the vector, so
  // memcpy never writes past it.
  std::vector<float> values(bytes->size() / sizeof(float));
  std::memcpy(values.data(), bytes->data(), values.size() * sizeof(float));
  return values;
}

// The largest absolute difference, and where.
std::pair<float, std::size_t> worst(const std::vector<float>& got, const std::vector<float>& want) {
  std::pair<float, std::size_t> out{0.0f, 0};
  // The loop runs over the length of want, so got must hold at least as many values. Equal vectors
  // give {0, 0}.
  for (std::size_t i = 0; i < want.size(); ++i) {
    const float d = std::abs(got[i] - want[i]);
    if (!(d <= out.first)) out = {d, i};
  }
  return out;
}

TEST(FbankReference, FiltersMatchNumpy) {
  const std::vector<float> want = read_floats("filters.f32");
  // An empty vector from a failed read stops the test here. The reference is a dense matrix, 80
  // rows of 257 bins.
  ASSERT_EQ(want.size(), kBands * kPowerBins);
  std::vector<float> got(kBands * kPowerBins, 0.0f);
  for (std::size_t band = 0; band < kBands; ++band) {
    const MelFilter& filter = fbank_tables().filters[band];
    for (std::size_t j = 0; j < filter.weights.size(); ++j) {
      // Spreads the sparse triangles over a dense matrix, where bins outside a triangle stay 0.
      // Band 0 starts at bin 1 with two weights and so fills indices 1 and 2; bin b of band 1
      // lands at 257 + b.
      got[band * kPowerBins + filter.start + j] = filter.weights[j];
    }
  }
  const auto [difference, at] = worst(got, want);
  EXPECT_LT(difference, 1e-6f) << "band " << at / kPowerBins << " bin " << at % kPowerBins;
}

TEST(FbankReference, LogMelAndFeaturesMatchNumpy) {
  const std::vector<float> input = read_floats("input.f32");
  const std::vector<float> log_mel = read_floats("log_mel.f32");
  const std::vector<float> features = read_floats("features.f32");
  ASSERT_EQ(input.size(), 24000u);
  // 23600 / 160 is 147 in whole numbers, so 148 frames and 11,840 values; the half hop left at the
  // end gives no frame.
  const std::size_t frames = (24000 - 400) / 160 + 1;
  ASSERT_EQ(log_mel.size(), frames * kBands);

  const FeatureMatrix energies = fbank_log_mel(input);
  ASSERT_EQ(energies.frames, frames);
  const auto [e_difference, e_at] = worst(energies.values, log_mel);
  EXPECT_LT(e_difference, 1e-3f) << "frame " << e_at / kBands << " band " << e_at % kBands;

  // Starts again from the samples instead of normalising `energies`, so the comparison covers the
  // public path from end to end.
  const FeatureMatrix normalised = fbank_features(input);
  ASSERT_EQ(normalised.frames, frames);
  const auto [n_difference, n_at] = worst(normalised.values, features);
  EXPECT_LT(n_difference, 1e-3f) << "frame " << n_at / kBands << " band " << n_at % kBands;
}

TEST(FbankFrames, WholeFramesOnly) {
  struct Case {
    std::size_t samples;
    std::size_t frames;
  };
  // The cases sit on both sides of each edge: 559 leaves 159 samples after the first frame, one
  // short of a hop, and 560 completes it. 399 must give 0 and not a wrapped unsigned difference.
  // For 16000, 15600 / 160 is 97, plus one.
  for (const Case c : {Case{0, 0}, Case{399, 0}, Case{400, 1}, Case{559, 1}, Case{560, 2}, Case{16000, 98}}) {
    EXPECT_EQ(fbank_frame_count(c.samples), c.frames) << c.samples;
    const FeatureMatrix features = fbank_features(std::vector<float>(c.samples, 0.1f));
    EXPECT_EQ(features.frames, c.frames) << c.samples;
    EXPECT_EQ(features.values.size(), c.frames * kBands) << c.samples;
  }
}

TEST(FbankFrames, SilenceIsTheFloorThenZero) {
  const std::vector<float> silence(2000, 0.0f);
  const FeatureMatrix energies = fbank_log_mel(silence);
  ASSERT_EQ(energies.frames, 11u);
  for (float v : energies.values) ASSERT_FLOAT_EQ(v, -15.942385f);
  // ASSERT_EQ leaves no room for rounding: the mean of 11 equal values has to come out as that
  // very value, or the guard in the divisor would scale the remainder up.
  for (float v : fbank_features(silence).values) ASSERT_EQ(v, 0.0f);
}

// One frame has no variance: (x − mean) is 0 in every band, not NaN.
TEST(FbankFrames, OneFrameGivesZeros) {
  std::vector<float> samples(450);
  // A sine and not silence, so that the zeros come from there being one frame and not from a
  // signal at the floor.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::sin(0.3f * static_cast<float>(i));
  const FeatureMatrix features = fbank_features(samples);
  ASSERT_EQ(features.frames, 1u);
  for (float v : features.values) ASSERT_EQ(v, 0.0f);
}

TEST(FbankTables, BandsCoverBinsBetween0HzAnd7600Hz) {
  const FbankTables& tables = fbank_tables();
  EXPECT_EQ(tables.filters[0].start, 1u);  // 0 Hz belongs to no band
  EXPECT_EQ(tables.filters[0].weights.size(), 2u);
  std::size_t highest = 0;
  for (const MelFilter& filter : tables.filters) {
    // A band without weights would have no energy for any input and sit at the floor.
    EXPECT_FALSE(filter.weights.empty());
    EXPECT_GT(filter.start, 0u);
    highest = std::max(highest, filter.start + filter.weights.size() - 1);
  }
  // 7600 / 31.25 is 243.2, so bin 243 is the last one allowed.
  EXPECT_LT(static_cast<float>(highest) * 31.25f, 7600.0f);
  EXPECT_FLOAT_EQ(tables.window[0], 0.0f);
  EXPECT_FLOAT_EQ(tables.window[200], 1.0f);  // periodic: the peak is at n/2
}

}  // namespace
}  // namespace tavro::speakers
