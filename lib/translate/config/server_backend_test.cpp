/*
 * Runs the three text readers over tables of input and expected backend, and the folder scan over
 * real files in a temporary folder. The scan tests share a fixture that makes the folder, fills it
 * with named files and removes it again.
 */
#include "translate/config/server_backend.h"

#include <fstream>

#include <gtest/gtest.h>

#include "base/random.h"

namespace tavro::translate {
namespace {

namespace fs = std::filesystem;
using B = ServerBackend;
constexpr std::optional<ServerBackend> kNone = std::nullopt;

TEST(ServerBackend, FromNames) {
  // "liblibggml-ggml-cuda" loses "lib" twice and "ggml-" twice before "cuda" is read. "cp" is
  // below the three-character minimum.
  const std::pair<const char*, std::optional<B>> cases[] = {
      {"CPU", B::Cpu},
      {"libggml-cpu-haswell", B::Cpu},
      {"liblibggml-ggml-cuda", B::Cuda},
      {"Vulkan", B::Vulkan},
      {"metal", B::Metal},
      {"HIP", B::OtherGpu},
      {"sycl", B::OtherGpu},
      {"OpenCL", B::OtherGpu},
      {"musa", B::OtherGpu},
      {"cann", B::OtherGpu},
      {"ggml-base", kNone},
      {"cp", kNone},
      {"", kNone},
      {"blas", kNone},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(backend_from_name(name), expected) << name;
}

TEST(ServerBackend, FromLibraryFileNames) {
  // The rejected names stop at different steps: "libggml-cpu.so.0" and "ggml-cuda.txt" at the
  // ending, "ggml.dll" and "libllama.so" at the "ggml-" prefix. "ggml-.so" keeps exactly five
  // characters, passes both checks and fails in backend_from_name, where nothing is left.
  const std::pair<const char*, std::optional<B>> cases[] = {
      {"ggml-cuda.dll", B::Cuda},
      {"ggml-cpu-haswell.dll", B::Cpu},
      {"libggml-metal.dylib", B::Metal},
      {"libggml-vulkan.so", B::Vulkan},
      {"LIBGGML-CPU.SO", B::Cpu},
      {"ggml-base.dll", kNone},
      {"ggml.dll", kNone},
      {"libggml-cpu.so.0", kNone},
      {"libllama.so", kNone},
      {"ggml-cuda.txt", kNone},
      {"ggml-.so", kNone},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(backend_from_file_name(name), expected) << name;
}

TEST(ServerBackend, FromLogLines) {
  // In the first line only the word "CPU" is read; the library path after it plays no part.
  const std::pair<const char*, std::optional<B>> cases[] = {
      {"load_backend: loaded CPU backend from /opt/llama/libggml-cpu.so", B::Cpu},
      {"load_backend: loaded   CUDA backend", B::Cuda},
      {"load_backend: loaded ", kNone},
      {"ggml_cuda_init: found 1 CUDA devices:", B::Cuda},
      {"ggml_vulkan: Found 1 Vulkan devices:", B::Vulkan},
      {"ggml_metal_init: allocating", B::Metal},
      {"ggml_metal_device_init: GPU name: Apple M2", B::Metal},
      {"srv  server_on_li: listening on http://127.0.0.1:8080", kNone},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(backend_from_log_line(line), expected) << line;
}

class BackendScan : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random part of the name keeps test runs at the same time out of each other's folders.
    folder_ = fs::temp_directory_path() / ("tavro-backend-scan-" + base::random_hex(8).value());
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  // The scan looks at names and not at contents, so one character is enough.
  void touch(const char* name) { std::ofstream(folder_ / name) << "x"; }
  // llama-server is not created: ggml_backend_scan uses only the folder part of the path.
  std::optional<ServerBackend> scan() { return ggml_backend_scan(folder_ / "llama-server"); }

  fs::path folder_;
};

TEST_F(BackendScan, AGpuLibraryDecidesOverTheCpu) {
  touch("libggml-cpu.so");
  touch("libggml-cuda.so");
  const std::optional<ServerBackend> found = scan();
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(*found, B::Cuda);
}

TEST_F(BackendScan, TheFirstGpuLibraryInListingOrder) {
  touch("libggml-cuda.so");
  touch("libggml-vulkan.so");
  touch("libggml-cpu.so");
  std::optional<ServerBackend> first;
  // Listing order is unspecified, so the expected library is read from a listing of the same
  // unchanged folder instead of being written down as Cuda or Vulkan.
  for (const auto& entry : fs::directory_iterator(folder_)) {
    auto backend = backend_from_file_name(entry.path().filename().string());
    if (backend && is_gpu(*backend)) {
      first = backend;
      break;
    }
  }
  EXPECT_EQ(scan(), first);
}

TEST_F(BackendScan, CpuOnlyEmptyAndMissingFolders) {
  // This check has to come before the first touch, while the folder is still empty.
  EXPECT_EQ(scan(), kNone);  // empty
  touch("libggml-base.so");
  touch("libggml-cpu.so");
  EXPECT_EQ(scan(), B::Cpu);
  EXPECT_EQ(ggml_backend_scan(folder_ / "missing" / "llama-server"), kNone);
  EXPECT_EQ(ggml_backend_scan("llama-server"), kNone);  // no folder
}

}  // namespace
}  // namespace tavro::translate
