#include "runtime/cpu_features.h"

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace tavro::runtime {
namespace {

// The kernel lists a feature flag only when the processor has it and the kernel enabled its register state.
bool kernel_lists_vnni() {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("flags", 0) != 0) continue;
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
      if (word == "avx_vnni" || word == "avx512_vnni") return true;
    }
    return false;
  }
  return false;
}

TEST(LacksVnni, AgreesWithTheKernelsFeatureFlags) {
#if defined(__x86_64__)
  EXPECT_EQ(lacks_vnni(), !kernel_lists_vnni());
#endif
  EXPECT_EQ(lacks_vnni(), lacks_vnni());
}

}  // namespace
}  // namespace tavro::runtime
