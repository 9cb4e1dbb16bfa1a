// What the window tests of the real program share: the folder their logs and screenshots go to, the running
// test's name for their files, and waiting for the desktop without a fixed sleep.
//
//   ASSERT_TRUE(eventually(seconds(60), [&] { return saved_position(*session) == "top"; }));
//   session->screenshot(TAVRO_X_SHOT, log_folder() / (test_name() + ".png"));
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "test_paths.h"
#include "tests/ui/eventually.h"

namespace tavro::testing {

// log_folder: the folder of this build's window-test logs and screenshots, made when missing.
inline std::filesystem::path log_folder() {
  const std::filesystem::path folder = std::filesystem::path(TAVRO_UI_LOGS);
  std::filesystem::create_directories(folder);
  return folder;
}

// test_name: the running test's name, for the files it leaves.
inline std::string test_name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

}  // namespace tavro::testing
