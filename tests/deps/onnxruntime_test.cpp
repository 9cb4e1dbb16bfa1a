// ONNX Runtime as tools/setup installs it: a library newer than its headers, and the real Silero model.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <onnxruntime_cxx_api.h>

#include "test_paths.h"

namespace {

// Checks that the loaded runtime is at least 1.30 and offers the CPU provider, then that the
// Silero model opens and names its inputs as expected. The version string is split into integers
// so that the minimum is compared by number.
std::vector<int> version_numbers(const std::string& text) {
  std::vector<int> parts;
  std::size_t start = 0;
  // For "1.30.0", start goes 0, 2, 5 and the parts are 1, 30, 0. An empty part, as after a
  // trailing dot, makes stoi throw.
  while (start <= text.size()) {
    std::size_t dot = text.find('.', start);
    parts.push_back(std::stoi(text.substr(start, dot - start)));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return parts;
}

TEST(OnnxRuntime, EnvironmentStartsWithTheCpuProvider) {
  Ort::Env env(ORT_LOGGING_LEVEL_WARNING, "tavro-deps-test");
  std::vector<int> version = version_numbers(Ort::GetVersionString());
  ASSERT_GE(version.size(), 2u);
  // 1.9 fails because 9 < 30, while 2.0 passes on its major number alone.
  EXPECT_TRUE(version[0] > 1 || (version[0] == 1 && version[1] >= 30)) << Ort::GetVersionString();

  std::vector<std::string> providers = Ort::GetAvailableProviders();
  EXPECT_NE(std::find(providers.begin(), providers.end(), "CPUExecutionProvider"), providers.end());
}

TEST(OnnxRuntime, SileroModelHasItsInputs) {
  Ort::Env env(ORT_LOGGING_LEVEL_WARNING, "tavro-deps-test");
  Ort::SessionOptions options;
  options.SetIntraOpNumThreads(1);
  options.SetInterOpNumThreads(1);
  Ort::Session session(env, TAVRO_SILERO_MODEL, options);

  Ort::AllocatorWithDefaultOptions allocator;
  std::vector<std::string> inputs;
  for (std::size_t i = 0; i < session.GetInputCount(); ++i) {
    // The string is copied before the temporary owner frees the name.
    inputs.emplace_back(session.GetInputNameAllocated(i, allocator).get());
  }
  EXPECT_EQ(inputs, (std::vector<std::string>{"input", "state", "sr"}));
}

}  // namespace
