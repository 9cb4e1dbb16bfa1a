#include "runtime/accelerator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::runtime {
namespace {

using ::testing::ElementsAre;

TEST(Accelerator, DisplayTexts) {
  struct Case {
    Accelerator accelerator;
    const char* text;
  };
  const Case cases[] = {
      {Cpu{}, "CPU"},
      {Cuda{.device = 0}, "CUDA (GPU 0)"},
      {Cuda{.device = 3}, "CUDA (GPU 3)"},
      {DirectMl{.device = 1}, "DirectML (GPU 1)"},
      {DirectMl{}, "DirectML"},
  };
  for (const auto& c : cases) EXPECT_EQ(accelerator_fmt(c.accelerator), c.text);
}

TEST(Accelerator, OnlyTheCpuIsNoGpu) {
  EXPECT_FALSE(is_gpu(Cpu{}));
  EXPECT_TRUE(is_gpu(Cuda{}));
  EXPECT_TRUE(is_gpu(DirectMl{}));
  EXPECT_TRUE(is_gpu(DirectMl{.device = 0}));
}

TEST(Accelerator, FallbackOrder) {
  EXPECT_THAT(accelerator_fallbacks(Cpu{}), ElementsAre(Accelerator{Cpu{}}));
  EXPECT_THAT(accelerator_fallbacks(Cuda{.device = 1}),
              ElementsAre(Accelerator{Cuda{.device = 1}}, Accelerator{DirectMl{}}, Accelerator{Cpu{}}));
  EXPECT_THAT(accelerator_fallbacks(DirectMl{.device = 2}),
              ElementsAre(Accelerator{DirectMl{.device = 2}}, Accelerator{Cpu{}}));
  EXPECT_THAT(accelerator_fallbacks(DirectMl{}), ElementsAre(Accelerator{DirectMl{}}, Accelerator{Cpu{}}));
}

}  // namespace
}  // namespace tavro::runtime
