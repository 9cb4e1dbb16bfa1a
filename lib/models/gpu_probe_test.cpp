/*
 * Feeds literal tool output to gpu_probe_from_output and checks the answer, then checks the
 * threshold in gpu_build_for directly. The table pairs each output with the expected GpuProbe, and
 * the loop compares field by field. The rows cover which line is read, how it is split from its
 * right end, and which unreadable fields drop the whole GPU or only its memory.
 */
#include "models/gpu_probe.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace tavro::models {
namespace {

GpuProbe found(std::string name, float capability, std::optional<std::uint64_t> memory, std::string build) {
  return GpuProbe{ProbedGpu{std::move(name), capability, memory}, std::move(build)};
}

const GpuProbe kGpuProbeNoGpu{};

TEST(GpuProbe, ReadsTheFirstGpuLine) {
  // 18446744073709551616 is 2^64, one more than std::uint64_t holds: parse_memory refuses its last
  // digit and only the memory is lost. In the row with "model 2, 8.9, 24564" the last two commas
  // enclose 8.9, so the two earlier ones stay in the name.
  const std::pair<std::string, GpuProbe> cases[] = {
      {"NVIDIA GeForce RTX 3060, 8.6, 12288\n", found("NVIDIA GeForce RTX 3060", 8.6F, 12288, "cuda13")},
      {"Tesla T4, 7.5, 15360\n", found("Tesla T4", 7.5F, 15360, "cuda13")},
      {"Tesla V100, 7.0, 16384\n", found("Tesla V100", 7.0F, 16384, "cuda12")},
      {"GeForce GTX 1080, 6.1, 8192\n", found("GeForce GTX 1080", 6.1F, 8192, "cuda12")},
      {"Quadro P1000, 6.1, [N/A]\n", found("Quadro P1000", 6.1F, std::nullopt, "cuda12")},
      {"Quadro P1000, 6.1, \n", found("Quadro P1000", 6.1F, std::nullopt, "cuda12")},
      {"Quadro P1000, 6.1, +4096\n", found("Quadro P1000", 6.1F, 4096, "cuda12")},
      {"Quadro P1000, 6.1, 18446744073709551616\n", found("Quadro P1000", 6.1F, std::nullopt, "cuda12")},
      {"Quadro P1000, 6.1, 4096 MiB\n", found("Quadro P1000", 6.1F, std::nullopt, "cuda12")},
      {"Quadro P1000, [N/A], 4096\n", kGpuProbeNoGpu},
      {"Quadro P1000, 0x8p0, 4096\n", kGpuProbeNoGpu},  // no hexadecimal form
      {"Quadro P1000, nan, 4096\n", found("Quadro P1000", std::numeric_limits<float>::quiet_NaN(), 4096, "cuda12")},
      {"A100, 8.0, 40960\nGeForce GTX 750, 5.0, 2048\n", found("A100", 8.0F, 40960, "cuda13")},
      {"GeForce GTX 750, 5.0, 2048\nA100, 8.0, 40960\n", found("GeForce GTX 750", 5.0F, 2048, "cuda12")},
      {"\n  \n\t\nRTX A4000, 8.6, 16376\n", found("RTX A4000", 8.6F, 16376, "cuda13")},
      {"RTX A4000, 8.6, 16376\r\n", found("RTX A4000", 8.6F, 16376, "cuda13")},
      {"RTX A4000, 8.6, 16376", found("RTX A4000", 8.6F, 16376, "cuda13")},  // no line end
      {"  NVIDIA RTX A4000 , 8.6 ,16376  \n", found("NVIDIA RTX A4000", 8.6F, 16376, "cuda13")},
      {"NVIDIA, Inc. GPU, model 2, 8.9, 24564\n", found("NVIDIA, Inc. GPU, model 2", 8.9F, 24564, "cuda13")},
      {"RTX \xff 4090, 8.9, 24564\n", found("RTX \uFFFD 4090", 8.9F, 24564, "cuda13")},
      {"8.6, 12288\n", kGpuProbeNoGpu},  // one comma
      {"no commas at all\n", kGpuProbeNoGpu},
      {"", kGpuProbeNoGpu},
      {"\n\r\n  \n", kGpuProbeNoGpu},
  };
  for (const auto& [output, expected] : cases) {
    const GpuProbe probe = gpu_probe_from_output(output);
    EXPECT_EQ(probe.build, expected.build) << output;
    // Must stop the test on a mismatch, because the lines below dereference both optionals.
    ASSERT_EQ(probe.gpu.has_value(), expected.gpu.has_value()) << output;
    if (!expected.gpu) continue;
    EXPECT_EQ(probe.gpu->name, expected.gpu->name) << output;
    EXPECT_EQ(probe.gpu->memory_mib, expected.gpu->memory_mib) << output;
    // NaN compares unequal even to itself, so neither EXPECT_EQ here nor the defaulted operator==
    // on the whole probe could confirm that row.
    if (std::isnan(expected.gpu->compute_capability)) {
      EXPECT_TRUE(std::isnan(probe.gpu->compute_capability)) << output;
    } else {
      EXPECT_EQ(probe.gpu->compute_capability, expected.gpu->compute_capability) << output;
    }
  }
}

TEST(GpuProbe, BuildRule) {
  EXPECT_EQ(gpu_build_for(std::nullopt), "cpu");
  EXPECT_EQ(gpu_build_for(ProbedGpu{"x", 7.5F, {}}), "cuda13");
  EXPECT_EQ(gpu_build_for(ProbedGpu{"x", 7.4999F, {}}), "cuda12");
  EXPECT_EQ(gpu_build_for(ProbedGpu{"x", 12.0F, {}}), "cuda13");
  // Still a GPU, though below every threshold: "cpu" is kept for nullopt alone.
  EXPECT_EQ(gpu_build_for(ProbedGpu{"x", -std::numeric_limits<float>::infinity(), {}}), "cuda12");
}

}  // namespace
}  // namespace tavro::models
