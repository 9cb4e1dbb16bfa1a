// The bridge's calls on the real llama.cpp build, with the tiny generated model.
#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/files.h"
#include "llama/bridge/internal/api.h"
#include "llama/bridge/shim.h"
#include "llama/library.h"
#include "test_paths.h"

namespace tavro::llama::bridge {
namespace {

const std::filesystem::path kFixtures = TAVRO_LLAMA_FIXTURES;

std::string shim_real_bytes_of(const std::filesystem::path& path) {
  auto text = base::read_file(path, 64 << 20);
  EXPECT_TRUE(text.has_value()) << path;
  return text.value_or("");
}

class ShimReal : public ::testing::Test {
 protected:
  void SetUp() override {
    auto loaded = llama_library_load(true, std::filesystem::path(TAVRO_LLAMA_DIR));
    ASSERT_TRUE(loaded.has_value()) << loaded.error().display();
  }
};

TEST_F(ShimReal, TellsAdaptersFromModels) {
  const std::string model = shim_real_bytes_of(kFixtures / "tiny-llama.gguf");
  const std::string adapter = shim_real_bytes_of(kFixtures / "tiny-llama-lora.gguf");
  EXPECT_EQ(shim_is_adapter(model.data(), model.size()), 0);
  EXPECT_EQ(shim_is_adapter(adapter.data(), adapter.size()), 1);
  EXPECT_EQ(shim_is_adapter("GGUF nonsense", 13), -1);
  EXPECT_EQ(shim_is_adapter(model.data(), 0), -1);
  EXPECT_EQ(shim_is_adapter(model.data(), 100), -1);  // cut off in its header
}

TEST_F(ShimReal, AbortFlagStopsDecoding) {
  const std::string path = (kFixtures / "tiny-llama.gguf").string();
  ShimModel* model = shim_model_from_file(path.c_str(), 0, nullptr);
  ASSERT_NE(model, nullptr);
  alignas(4) int32_t flag = 1;
  ShimContext* context = shim_context_create(model, 256, 1, &flag);
  ASSERT_NE(context, nullptr);
  const std::vector<int32_t> tokens = {1, 450, 4996};
  EXPECT_EQ(shim_decode(context, tokens.data(), 3, 2048), 2);
  std::atomic_ref<int32_t>(flag).store(0);
  EXPECT_EQ(shim_truncate(context, 0), 0);
  EXPECT_EQ(shim_decode(context, tokens.data(), 3, 2048), 0);
  EXPECT_GE(shim_argmax(context), 0);
  EXPECT_EQ(shim_adapter_enable(context, model, 0), 0);  // no adapter: nothing to do
  shim_context_free(context);
  shim_model_free(model);
}

TEST_F(ShimReal, LoadAbortFlagStopsLoading) {
  const std::string bytes = shim_real_bytes_of(kFixtures / "tiny-llama.gguf");
  const uint8_t stop = 1;
  EXPECT_EQ(shim_model_from_memory(bytes.data(), bytes.size(), 0, &stop), nullptr);
  const std::string path = (kFixtures / "tiny-llama.gguf").string();
  EXPECT_EQ(shim_model_from_file(path.c_str(), 0, &stop), nullptr);
}

TEST_F(ShimReal, AdapterFromMemorySwitchesOnAndOff) {
  const std::string bytes = shim_real_bytes_of(kFixtures / "tiny-llama.gguf");
  const std::string adapter = shim_real_bytes_of(kFixtures / "tiny-llama-lora.gguf");
  ShimModel* model = shim_model_from_memory(bytes.data(), bytes.size(), 0, nullptr);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(shim_adapter_from_memory(model, "not an adapter", 14), -1);
  ASSERT_EQ(shim_adapter_from_memory(model, adapter.data(), adapter.size()), 0);
  ASSERT_EQ(shim_adapter_from_memory(model, adapter.data(), adapter.size()), 0);  // replaces the first
  ShimContext* context = shim_context_create(model, 256, 1, nullptr);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(shim_adapter_enable(context, model, 0), 0);
  EXPECT_EQ(shim_adapter_enable(context, model, 1), 0);
  shim_context_free(context);
  shim_model_free(model);
}

TEST_F(ShimReal, BackendHasOneCpuDevice) {
  // Loading the folder's backends must not register the CPU backend a second time.
  int cpus = 0;
  for (size_t i = 0; i < shim_api().ggml_backend_dev_count(); ++i) {
    if (shim_api().ggml_backend_dev_type(shim_api().ggml_backend_dev_get(i)) == GGML_BACKEND_DEVICE_TYPE_CPU) ++cpus;
  }
  EXPECT_EQ(cpus, 1);
  uint64_t free = 0;
  uint64_t total = 0;
  EXPECT_EQ(shim_gpu_memory(&free, &total), -1);  // the build tools/setup makes has only the CPU backend
}

}  // namespace
}  // namespace tavro::llama::bridge
