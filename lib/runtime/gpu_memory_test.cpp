/*
 * Checks gpu_free_memory against two sources of facts. The fixture fills a fake with four
 * adapters, and a table of accelerator choices is run against it; a separate test asks the Linux
 * facts, where the answer is unknown whatever the choice.
 */
#include "runtime/gpu_memory.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_gpu.h"
#include "platform/linux/linux_gpu.h"

namespace tavro::runtime {
namespace {

constexpr std::uint64_t kGiB = 1ull << 30;

class GpuFreeMemory : public ::testing::Test {
 protected:
  GpuFreeMemory() {
    // The order matters: adapter 0 is first in the list and so is the one checked when no index is
    // given.
    facts.set_adapters({
        {.index = 0, .name = "Discrete", .dedicated_memory = 8 * kGiB, .software = false},
        {.index = 1, .name = "Integrated", .dedicated_memory = 0, .software = false},
        {.index = 2, .name = "Basic Render Driver", .dedicated_memory = 0, .software = true},
        {.index = 3, .name = "Second", .dedicated_memory = 4 * kGiB, .software = false},
    });
    // Adapters 1 and 2 have free memory set as well, so a nullopt for them comes from the checks
    // on dedicated memory and software, not from a figure that was never set.
    facts.set_free_memory(0, 6 * kGiB);
    facts.set_free_memory(1, 2 * kGiB);
    facts.set_free_memory(2, 1 * kGiB);
    facts.set_free_memory(3, 0);  // usage above the budget
  }
  platform::FakeGpuFacts facts;
};

TEST_F(GpuFreeMemory, AnswersForDirectMlAdaptersOnly) {
  struct Case {
    std::optional<Accelerator> accelerator;
    std::optional<std::uint64_t> free;
  };
  const Case cases[] = {
      {Cpu{}, std::nullopt},
      {Cuda{.device = 0}, std::nullopt},
      {DirectMl{.device = 0}, 6 * kGiB},
      {DirectMl{}, 6 * kGiB},                 // the default adapter
      {std::nullopt, 6 * kGiB},               // no accelerator means DirectML's own choice
      {DirectMl{.device = 1}, std::nullopt},  // no dedicated memory
      {DirectMl{.device = 2}, std::nullopt},  // software renderer
      {DirectMl{.device = 3}, 0},             // full, but known
      {DirectMl{.device = 9}, std::nullopt},  // beyond the last adapter
      {DirectMl{.device = -1}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gpu_free_memory(facts, c.accelerator), c.free)
        << (c.accelerator ? accelerator_fmt(*c.accelerator) : std::string("none"));
  }
}

TEST(GpuFreeMemoryOnThisSystem, IsUnknown) {
  auto facts = platform::linux_gpu_facts();
  EXPECT_EQ(gpu_free_memory(*facts, DirectMl{}), std::nullopt);
  EXPECT_EQ(gpu_free_memory(*facts, DirectMl{.device = 0}), std::nullopt);
  EXPECT_EQ(gpu_free_memory(*facts, std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace tavro::runtime
