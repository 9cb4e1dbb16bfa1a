// expect_in_own_process: runs `body` in a child process of its own (the death tests' machinery, started afresh
// as this test alone) and expects it to pass and end with code 0. For the program's exit: it closes what the
// process owns for good (the engine's loose threads, the route fetches, the model inside the app refuse every
// later start), which the other tests of this process still need; and it ends as the program does, the static
// tables going after it.
//
//   TEST(ExitDeathTest, ...) { expect_in_own_process([] { ...; on_exit(app); EXPECT_...; }); }
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace tavro::app::core::testing {

inline void expect_in_own_process(const std::function<void()>& body) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // The child's failures are caught here and written where the parent shows them ("Actual msg").
        ::testing::TestPartResultArray failures;
        {
          ::testing::ScopedFakeTestPartResultReporter caught(
              ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
          body();
        }
        for (int i = 0; i < failures.size(); ++i) {
          const ::testing::TestPartResult& failure = failures.GetTestPartResult(i);
          std::fprintf(stderr, "%s:%d: %s\n", failure.file_name() != nullptr ? failure.file_name() : "?",
                       failure.line_number(), failure.message());
        }
        std::exit(failures.size() > 0 ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace tavro::app::core::testing
