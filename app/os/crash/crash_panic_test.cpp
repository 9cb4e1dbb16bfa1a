#include "os/crash/crash_panic.h"

#include <string>

#include <gtest/gtest.h>

namespace tavro::app::os {
namespace {

TEST(LocationScrub, NoUserFolderNameOrOddPathSurvives) {
  struct Case {
    const char* path;
    std::uint32_t line, column;
    const char* scrubbed;
  };
  const std::string part64(64, 'a');
  const std::string part65(65, 'a');
  const std::string long_ok = "/build/" + part64 + "/src/a.cpp";
  const std::string long_bad = "/build/" + part65 + "/src/a.cpp";
  const Case cases[] = {
      {"C:\\Users\\owner\\work\\tavro\\src\\os\\crash.rs", 142, 9, "tavro/src/os/crash.rs:142:9"},
      {"C:\\Users\\owner\\pkgs\\somepkg-1.2.3\\src\\lib.rs", 755, 9, "somepkg-1.2.3/src/lib.rs:755:9"},
      {"/home/owner/owner/src/main.rs", 3, 5, "main.rs:3:5"},
      {"C:\\Users\\owner\\owner", 1, 1, "(unknown):1:1"},
      {"C:\\Users\\owner\\My Projects\\src\\a.rs", 7, 3, "(unknown):7:3"},
      {"D:\\build\\lib.rs", 7, 3, "lib.rs:7:3"},
      {"/work/wt/180/app/os/crash/crash_panic.cpp", 10, 2, "crash_panic.cpp:10:2"},
      {"app/os/crash/crash_panic.cpp", 10, 2, "crash_panic.cpp:10:2"},
      // Capitals do not hide a user folder; "SRC" is not "src".
      {"/USERS/ann/ann/src/x.cpp", 1, 2, "x.cpp:1:2"},
      {"C:\\Documents and Settings\\ann\\ann", 1, 2, "(unknown):1:2"},
      {"/home/ann/proj/SRC/x.cpp", 1, 2, "x.cpp:1:2"},
      {"src/x.cpp", 4, 4, "x.cpp:4:4"},                 // "src" first: nothing before it
      {"/a/src/b/src/c.cpp", 4, 4, "b/src/c.cpp:4:4"},  // the last "src" counts
      {"/home", 1, 1, "home:1:1"},                      // "home" last: no user
      {long_ok.c_str(), 1, 1, nullptr},
      {long_bad.c_str(), 1, 1, "(unknown):1:1"},
      {"", 9, 9, ":9:9"},
  };
  for (const Case& c : cases) {
    const std::string expected = c.scrubbed != nullptr ? c.scrubbed : part64 + "/src/a.cpp:1:1";
    EXPECT_EQ(location_scrub(c.path, c.line, c.column), expected) << c.path;
  }
}

}  // namespace
}  // namespace tavro::app::os
