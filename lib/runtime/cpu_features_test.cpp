#include "runtime/cpu_features.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace tavro::runtime {
namespace {

// The kernel lists a feature flag only when the processor has it and the kernel enabled its register state.
// None when /proc/cpuinfo has no flags line to read.
std::optional<bool> kernel_lists_vnni() {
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
  return std::nullopt;
}

TEST(LacksVnni, AgreesWithTheKernelsFeatureFlags) {
#if defined(__x86_64__)
  const std::optional<bool> listed = kernel_lists_vnni();
  ASSERT_TRUE(listed) << "no flags line in /proc/cpuinfo";
  EXPECT_EQ(lacks_vnni(), !*listed);
#else
  EXPECT_FALSE(lacks_vnni()) << "other processors have nothing to rewrite for";
#endif
}

TEST(LacksVnni, AnOverrideAnswersUntilItIsLifted) {
  const bool own = lacks_vnni();
  set_lacks_vnni_override(!own);
  EXPECT_EQ(lacks_vnni(), !own);
  set_lacks_vnni_override(own);
  EXPECT_EQ(lacks_vnni(), own);
  set_lacks_vnni_override(std::nullopt);
  EXPECT_EQ(lacks_vnni(), own);
}

}  // namespace
}  // namespace tavro::runtime
