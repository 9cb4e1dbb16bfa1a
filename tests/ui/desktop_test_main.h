// The main of a test program that runs its tests on a private desktop: GoogleTest's flags, then the desktop
// (none when the program only lists its tests), then the tests, with what they need beside them.
//
//   int main(int argc, char** argv) {
//     return tavro::testing::desktop_test_main(argc, argv, tavro::testing::session, {}, [&] {
//       QApplication application(argc, argv);
//       return RUN_ALL_TESTS();
//     });
//   }
#pragma once

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "tests/ui/x_session.h"

namespace tavro::testing {

struct DesktopTestOptions {
  bool with_tray = false;
};

// desktop_test_main: 1 when the desktop does not come up (its reason is on standard error); otherwise what
// `run` answers, with `session` pointing at the desktop while it runs. `run` is RUN_ALL_TESTS unless given.
inline int desktop_test_main(int& argc, char** argv, XSession*& session, DesktopTestOptions options = {},
                             const std::function<int()>& run = {}) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  std::unique_ptr<XSession> desktop = desktop_for_tests(options.with_tray);
  if (!desktop) return 1;
  session = desktop.get();
  const int result = run ? run() : RUN_ALL_TESTS();
  session = nullptr;
  return result;
}

}  // namespace tavro::testing
