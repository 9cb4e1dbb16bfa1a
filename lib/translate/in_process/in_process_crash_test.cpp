// A process that ends inside in-process translation leaves the marker file, and the next start finds it.
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/child.h"
#include "base/testing/temp_folder.h"
#include "test_paths.h"
#include "translate/in_process/in_process.h"

namespace tavro::translate {
namespace {

// Uses a real child process, because the marker must survive an end that runs no destructors; a
// second InProcessRuntime in the test then plays the next start.
TEST(InProcessMarker, AProcessKilledInsideTheModelLeavesTheMarkerForTheNextStart) {
  base::testing::TempFolder folder;
  const auto marker = folder / "in-app-translation.running";
  base::ChildOptions options;
  options.program = TAVRO_SERVER_HOLDER;
  options.args = {"--in-process", marker.string()};
  options.stdout_mode = base::Stdio::Pipe;
  auto holder = base::start_child(options);
  ASSERT_TRUE(holder.has_value());
  base::UniqueFd out = holder->take_stdout();
  std::string line;
  char c = 0;
  while (::read(out.get(), &c, 1) == 1 && c != '\n') line += c;
  // The line arrives before the kill, which fixes the order of events. The loop also ends at end
  // of file, so a child that dies early fails here instead of hanging the test.
  ASSERT_EQ(line, "inside");
  EXPECT_TRUE(std::filesystem::exists(marker));
  ASSERT_TRUE(holder->kill().has_value());
  // Waiting first makes sure the child is gone before the file is looked at.
  ASSERT_TRUE(holder->wait().has_value());
  ASSERT_TRUE(std::filesystem::exists(marker)) << "nobody was left to delete it";

  InProcessRuntime next_run;
  // Never called here; only its presence matters to the lookups below.
  next_run.opener_install([](const EngineConfig&, auto, const auto&) -> Opened {
    return std::unexpected(TranslationError::server("unused"));
  });
  EXPECT_TRUE(next_run.marker_start(marker));
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_EQ(next_run.opener_get(false).recorded, EngineStatus::CrashedLastTime);
  EXPECT_TRUE(next_run.opener_get(true).opener.has_value()) << "a configuration that must run here still may";
}

}  // namespace
}  // namespace tavro::translate
