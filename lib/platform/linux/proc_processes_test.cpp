#include "platform/linux/proc_processes.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "base/child.h"

namespace tavro::platform {
namespace {

namespace fs = std::filesystem;

TEST(ProcProcesses, FindsThisProcessWithItsParentAndFile) {
  auto processes = linux_processes();
  auto self = static_cast<std::uint32_t>(::getpid());
  auto info = processes->find(self);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->parent_pid, static_cast<std::uint32_t>(::getppid()));
  EXPECT_EQ(info->exe_path, fs::read_symlink("/proc/self/exe"));
  EXPECT_EQ(info->name, "tavro_platform_tests");
  EXPECT_EQ(processes->image_path(self), info->exe_path);

  auto all = processes->snapshot();
  ASSERT_TRUE(all) << all.error().message;
  auto found = std::find_if(all->begin(), all->end(), [self](const ProcessInfo& p) { return p.pid == self; });
  ASSERT_NE(found, all->end());
  EXPECT_EQ(*found, *info);
}

// The short name is "a b) 1 2": cut at its first ')' it would read as state "1" and parent 2.
TEST(ProcProcesses, ParsesAShortNameWithSpacesAndParentheses) {
  std::string pattern = (fs::temp_directory_path() / "tavro-proc-XXXXXX").string();
  fs::path folder = ::mkdtemp(pattern.data());
  fs::path link = folder / "a b) 1 2";
  fs::create_symlink("/bin/sleep", link);
  base::ChildOptions options;
  options.program = link.string();
  options.args = {"1000"};
  auto child = base::start_child(options);
  ASSERT_TRUE(child) << child.error().message;
  auto pid = static_cast<std::uint32_t>(child->pid());

  std::string comm;
  std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/comm"), comm);
  ASSERT_EQ(comm, "a b) 1 2");
  auto info = linux_processes()->find(pid);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->parent_pid, static_cast<std::uint32_t>(::getpid()));
  EXPECT_EQ(info->exe_path, fs::canonical("/bin/sleep"));
  EXPECT_EQ(info->name, "sleep");
  fs::remove_all(folder);
}

TEST(ProcProcesses, AnEndedProcessIsNotFound) {
  base::ChildOptions options;
  options.program = "true";
  auto child = base::start_child(options);
  ASSERT_TRUE(child) << child.error().message;
  auto pid = static_cast<std::uint32_t>(child->pid());
  ASSERT_TRUE(child->wait());

  auto processes = linux_processes();
  EXPECT_EQ(processes->find(pid), std::nullopt);
  EXPECT_EQ(processes->image_path(pid), std::nullopt);
  EXPECT_EQ(processes->find(0), std::nullopt);
}

}  // namespace
}  // namespace tavro::platform
