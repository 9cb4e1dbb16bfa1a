/*
 * Checks that ORT_LOG values are matched exactly, including case and trailing spaces, and that
 * racing first calls all receive one shared environment.
 */
#include "runtime/environment.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tavro::runtime {
namespace {

TEST(OrtEnvironment, LogSeverityFromOrtLog) {
  struct Case {
    const char* value;
    OrtLoggingLevel level;
  };
  const Case cases[] = {
      {nullptr, ORT_LOGGING_LEVEL_ERROR},     {"", ORT_LOGGING_LEVEL_ERROR},
      {"verbose", ORT_LOGGING_LEVEL_VERBOSE}, {"info", ORT_LOGGING_LEVEL_INFO},
      {"warning", ORT_LOGGING_LEVEL_WARNING}, {"fatal", ORT_LOGGING_LEVEL_FATAL},
      {"error", ORT_LOGGING_LEVEL_ERROR},     {"Verbose", ORT_LOGGING_LEVEL_ERROR},
      {"warning ", ORT_LOGGING_LEVEL_ERROR},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ort_log_severity(c.value), c.level) << (c.value ? c.value : "(unset)");
  }
}

TEST(OrtEnvironment, ConcurrentFirstCallsShareOneEnvironment) {
  // One slot per thread, sized before the threads start so that the references they write through
  // stay valid. A failed call leaves its slot null, which the checks after the joins catch.
  std::vector<OrtEnv*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (auto& slot : seen) {
    threads.emplace_back([&slot] {
      auto env = ort_environment();
      if (env) slot = *env;
    });
  }
  for (auto& t : threads) t.join();
  ASSERT_NE(seen[0], nullptr);
  for (OrtEnv* env : seen) EXPECT_EQ(env, seen[0]);
  EXPECT_TRUE(ort_environment_exists());
}

}  // namespace
}  // namespace tavro::runtime
