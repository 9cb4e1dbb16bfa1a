// The bridge's own logic, with single entry points replaced by recorders (no model needed).
#include "llama/bridge/shim.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "llama/bridge/internal/api.h"

namespace tavro::llama::bridge {
namespace {

using ::testing::ElementsAre;

// The fakes below are plain functions: they record into these.
std::vector<int> batch_sizes;
int fail_on_batch = -1;
int fail_code = 0;
std::vector<float> logits;
int vocabulary = 0;

llama_batch fake_batch_get_one(llama_token* tokens, int32_t n) {
  llama_batch batch{};
  batch.n_tokens = n;
  batch.token = tokens;
  return batch;
}

int32_t fake_decode(llama_context* /*context*/, llama_batch batch) {
  batch_sizes.push_back(batch.n_tokens);
  return static_cast<int>(batch_sizes.size()) - 1 == fail_on_batch ? fail_code : 0;
}

float* fake_logits(llama_context* /*context*/, int32_t /*i*/) { return logits.empty() ? nullptr : logits.data(); }
int32_t fake_n_tokens(const llama_vocab* /*vocab*/) { return vocabulary; }

class ShimLogic : public ::testing::Test {
 protected:
  void SetUp() override {
    batch_sizes.clear();
    fail_on_batch = -1;
    logits.clear();
    vocabulary = 0;
    shim_api().llama_batch_get_one = fake_batch_get_one;
    shim_api().llama_decode = fake_decode;
    shim_api().llama_get_logits_ith = fake_logits;
    shim_api().llama_vocab_n_tokens = fake_n_tokens;
  }

  ScopedApi restore;
  ShimContext context{};
};

TEST_F(ShimLogic, DecodesInBatches) {
  const std::vector<int32_t> tokens(5000, 7);
  EXPECT_EQ(shim_decode(&context, tokens.data(), 5000, 2048), 0);
  EXPECT_THAT(batch_sizes, ElementsAre(2048, 2048, 904));

  batch_sizes.clear();
  EXPECT_EQ(shim_decode(&context, tokens.data(), 0, 2048), 0);
  EXPECT_EQ(shim_decode(&context, tokens.data(), -1, 2048), 0);
  EXPECT_TRUE(batch_sizes.empty());
}

TEST_F(ShimLogic, DecodeStopsAtTheFirstFailingBatch) {
  const std::vector<int32_t> tokens(5000, 7);
  fail_on_batch = 1;
  fail_code = 2;
  EXPECT_EQ(shim_decode(&context, tokens.data(), 5000, 2048), 2);
  EXPECT_THAT(batch_sizes, ElementsAre(2048, 2048));
}

TEST_F(ShimLogic, ArgmaxTakesTheFirstGreatestAndNeverANan) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<float> logits;
    int32_t expected;
  };
  const Case cases[] = {
      {"first of equal maxima", {1, 3, 3, 2}, 1},
      {"last position wins", {1, 2, 3, 4}, 3},
      {"NaN at the start", {nan, 1, 2, 0}, 2},
      {"NaN among them", {1, nan, 0.5f, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logits = c.logits;
    vocabulary = static_cast<int>(c.logits.size());
    EXPECT_EQ(shim_argmax(&context), c.expected);
  }
}

// The scan goes sixteen and four values at a time, with the rest one by one: against the plain rule, every length
// around those steps and a vocabulary of 32k, with the maximum, its repeats and NaNs in every position.
TEST_F(ShimLogic, ArgmaxIsThePlainRuleAtEveryLengthAndPosition) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const auto plain = [](const std::vector<float>& x) {
    int32_t best = 0;
    for (int32_t i = 1; i < static_cast<int32_t>(x.size()); ++i) {
      if (std::isnan(x[static_cast<std::size_t>(i)])) continue;
      if (std::isnan(x[static_cast<std::size_t>(best)]) ||
          x[static_cast<std::size_t>(i)] > x[static_cast<std::size_t>(best)])
        best = i;
    }
    return best;
  };
  const auto check = [&](std::vector<float> x, const char* what) {
    logits = x;
    vocabulary = static_cast<int>(x.size());
    EXPECT_EQ(shim_argmax(&context), plain(x)) << what << ", " << x.size() << " values";
  };
  for (std::size_t n : {2u, 3u, 4u, 5u, 15u, 16u, 17u, 31u, 33u, 70u, 32004u}) {
    std::vector<float> base(n);
    for (std::size_t i = 0; i < n; ++i) base[i] = static_cast<float>((i * 7919) % 1000) * 0.01f - 5.0f;
    for (std::size_t at : {std::size_t{0}, n / 3, n - 1}) {
      std::vector<float> x = base;
      x[at] = 50.0f;
      check(x, "one maximum");
      x[n - 1 - at / 2] = 50.0f;
      check(x, "the maximum repeated");
      x[at] = nan;
      check(x, "a NaN where the maximum was");
      std::vector<float> zeros(n, -1.0f);
      zeros[at] = -0.0f;
      zeros[n - 1] = 0.0f;
      check(zeros, "-0.0 and 0.0 are equal");
    }
    check(std::vector<float>(n, nan), "only NaN");
    check(std::vector<float>(n, -inf), "only -infinity");
    std::vector<float> x(n, nan);
    x[n - 1] = -inf;
    check(x, "NaN, then -infinity last");
  }
}

TEST_F(ShimLogic, ArgmaxOfTinyVocabulariesAndMissingLogits) {
  logits = {5};
  vocabulary = 1;
  EXPECT_EQ(shim_argmax(&context), 0);
  logits.clear();
  vocabulary = 4;
  EXPECT_EQ(shim_argmax(&context), -1);
}

struct FakeDevice {
  enum ggml_backend_dev_type type;
  size_t free;
  size_t total;
};
std::vector<FakeDevice> devices;

size_t fake_dev_count() { return devices.size(); }
ggml_backend_dev_t fake_dev_get(size_t index) { return reinterpret_cast<ggml_backend_dev_t>(&devices.at(index)); }
enum ggml_backend_dev_type fake_dev_type(ggml_backend_dev_t device) {
  return reinterpret_cast<FakeDevice*>(device)->type;
}
void fake_dev_memory(ggml_backend_dev_t device, size_t* free, size_t* total) {
  *free = reinterpret_cast<FakeDevice*>(device)->free;
  *total = reinterpret_cast<FakeDevice*>(device)->total;
}

TEST_F(ShimLogic, GpuMemoryPrefersDiscreteGpus) {
  shim_api().ggml_backend_dev_count = fake_dev_count;
  shim_api().ggml_backend_dev_get = fake_dev_get;
  shim_api().ggml_backend_dev_type = fake_dev_type;
  shim_api().ggml_backend_dev_memory = fake_dev_memory;
  constexpr auto kCpu = GGML_BACKEND_DEVICE_TYPE_CPU;
  constexpr auto kGpu = GGML_BACKEND_DEVICE_TYPE_GPU;
  constexpr auto kIgpu = GGML_BACKEND_DEVICE_TYPE_IGPU;
  struct Case {
    const char* name;
    std::vector<FakeDevice> devices;
    int result;
    uint64_t free;
    uint64_t total;
  };
  const Case cases[] = {
      {"integrated only: their sums", {{kCpu, 1, 1}, {kIgpu, 10, 20}, {kIgpu, 5, 8}}, 0, 15, 28},
      {"a discrete one: the integrated are left out", {{kIgpu, 10, 20}, {kGpu, 3, 4}, {kGpu, 1, 2}}, 0, 4, 6},
      {"no GPU", {{kCpu, 1, 1}}, -1, 99, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    devices = c.devices;
    uint64_t free = 99;
    uint64_t total = 99;
    EXPECT_EQ(shim_gpu_memory(&free, &total), c.result);
    EXPECT_EQ(free, c.free);
    EXPECT_EQ(total, c.total);
  }
}

TEST(ShimStream, ServesTheBytesAsAFile) {
  const std::string bytes("GGUF\0\1\2 and more", 17);
  FILE* stream = shim_stream_open(bytes.data(), bytes.size());
  ASSERT_NE(stream, nullptr);
  EXPECT_GE(fileno(stream), 0);  // a real file: llama.cpp may use its descriptor
  std::string back(bytes.size() + 4, '\0');
  EXPECT_EQ(std::fread(back.data(), 1, back.size(), stream), bytes.size());
  back.resize(bytes.size());
  EXPECT_EQ(back, bytes);
  ASSERT_EQ(std::fseek(stream, 4, SEEK_SET), 0);
  EXPECT_EQ(std::fgetc(stream), 0);
  std::fclose(stream);

  FILE* empty = shim_stream_open(nullptr, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(std::fgetc(empty), EOF);
  std::fclose(empty);
  EXPECT_EQ(shim_stream_open(nullptr, 3), nullptr);
}

}  // namespace
}  // namespace tavro::llama::bridge
