// The page host's tests run in a private desktop (Xvfb and a window manager), with a Qt application.
#include <QApplication>

#include <gtest/gtest.h>

#include "tests/ui/x_session.h"
#include "ui/page_host/web_engine_start.h"

// In sanitizer builds: Qt WebEngine's Chromium frees some objects through a base type of another size and
// leaves allocations at exit; neither is the program's.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0:detect_leaks=0"; }

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  auto desktop = tavro::testing::desktop_for_tests();
  if (!desktop) return 1;
  tavro::app::ui::web_engine_prepare();
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
