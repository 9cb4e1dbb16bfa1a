#include "audio/app.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/fake/fake_processes.h"

namespace tavro::audio {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

ProcessTable app_table_of(std::initializer_list<ProcessRecord> records) {
  ProcessTable table;
  for (const auto& r : records) table[r.pid] = r;
  return table;
}

TEST(ExeNamesEqual, IgnoresAsciiCaseAndSurroundingSpace) {
  EXPECT_TRUE(exe_names_equal("player.exe", "PLAYER.EXE "));
  EXPECT_TRUE(exe_names_equal("  Player.exe", "player.EXE"));
  EXPECT_FALSE(exe_names_equal("player", "player.exe"));
  EXPECT_FALSE(exe_names_equal("plaÿer.exe", "plaŸer.exe")) << "only ASCII letters fold";
}

TEST(ProcessSnapshot, BuildsTheTableAndIsEmptyWhenTheListCannotBeRead) {
  platform::FakeProcesses processes;
  processes.set({{.pid = 5, .parent_pid = 1, .exe_path = "/usr/bin/a", .name = "a"},
                 {.pid = 5, .parent_pid = 2, .exe_path = "/usr/bin/b", .name = "b"}});
  auto table = process_snapshot(processes);
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table.at(5), (ProcessRecord{"b", 5, 2})) << "a later entry with the same pid wins";
  processes.fail_snapshot(Error{ErrorKind::Unavailable, "the process list could not be read"});
  EXPECT_THAT(process_snapshot(processes), IsEmpty());
}

TEST(AppRoot, ClimbsThroughTheSameExecutableAndWebViews) {
  const auto table = app_table_of({
      {"shell.exe", 1, 0},
      {"host.exe", 10, 1},
      {"host.exe", 11, 10},
      {"msedgewebview2.exe", 20, 11},
      {"msedgewebview2.exe", 21, 20},
      {"other.exe", 30, 10},
      {"self.exe", 40, 40},
      {"orphan.exe", 50, 999},
      {"loop.exe", 60, 61},
      {"loop.exe", 61, 60},
  });
  EXPECT_EQ(app_root(table, 21), 10u) << "web view → web view → host.exe → host.exe";
  EXPECT_EQ(app_root(table, 10), 10u) << "its parent shell.exe is another program";
  EXPECT_EQ(app_root(table, 11), 10u);
  EXPECT_EQ(app_root(table, 30), 30u);
  EXPECT_EQ(app_root(table, 40), 40u) << "its own parent";
  EXPECT_EQ(app_root(table, 50), 50u) << "parent missing";
  EXPECT_EQ(app_root(table, 60), 60u) << "a cycle ends where it closes";
  EXPECT_EQ(app_root(table, 77), 77u) << "not in the table";
  EXPECT_EQ(app_root({}, 5), 5u);
}

class AppSessionsTest : public ::testing::Test {
 protected:
  // Two instances of player.exe (100 with a child 101, and 200) and one unrelated program.
  const ProcessTable table = app_table_of({
      {"explorer.exe", 1, 0},
      {"player.exe", 100, 1},
      {"player.exe", 101, 100},
      {"player.exe", 200, 1},
      {"other.exe", 300, 1},
  });
};

TEST_F(AppSessionsTest, LevelsCountSessionsOfTheTree) {
  const std::vector<SessionEntry> sessions = {{101, false}, {200, true}, {300, true}, {999, true}};
  EXPECT_EQ(app_session_level(table, "player.exe", sessions, 100), 1) << "its child has an inactive session";
  EXPECT_EQ(app_session_level(table, "player.exe", sessions, 200), 2);
  EXPECT_EQ(app_session_level(table, "player.exe", {}, 200), 0);
  EXPECT_EQ(app_session_level(table, "player.exe", sessions, 300), kNotThisApp);
  EXPECT_EQ(app_session_level(table, "player.exe", sessions, 999), kNotThisApp) << "not in the table";
  EXPECT_EQ(app_session_level({}, "player.exe", sessions, 100), kNotThisApp);
}

TEST_F(AppSessionsTest, PicksThePlayingInstanceThenTheLowestPid) {
  struct Row {
    std::vector<SessionEntry> sessions;
    bool require_session;
    std::optional<std::uint32_t> expected;
  };
  const Row rows[] = {
      {{{101, false}, {200, true}}, false, 200u},  // active beats inactive
      {{{101, true}, {200, true}}, false, 100u},   // equal levels: the lower pid
      {{}, false, 100u},                           // level 0 counts without require_session
      {{}, true, std::nullopt},                    // ... and not with it
      {{{200, false}}, true, 200u},
      {{{999, true}, {300, true}}, true, std::nullopt},  // sessions of others never count
  };
  for (const auto& row : rows) {
    EXPECT_EQ(app_pick(table, "PLAYER.exe", row.sessions, row.require_session), row.expected);
  }
  EXPECT_EQ(app_pick(table, "missing.exe", {}, false), std::nullopt);
}

TEST_F(AppSessionsTest, TreePidsAreTheSessionsOfTheRoot) {
  const std::vector<SessionEntry> sessions = {{101, true}, {100, false}, {101, false}, {200, true}, {999, true}};
  EXPECT_THAT(app_tree_pids(table, "player.exe", sessions, 100), ElementsAre(100u, 101u));
  EXPECT_THAT(app_tree_pids(table, "player.exe", sessions, 300), IsEmpty()) << "another program";
  EXPECT_THAT(app_tree_pids(table, "player.exe", sessions, 42), IsEmpty());
}

TEST_F(AppSessionsTest, MovesToABetterInstanceOrANewSessionOfTheTree) {
  // Captured: 100 with its child's session 101.
  const std::vector<std::uint32_t> captured = {101};
  EXPECT_FALSE(app_moved(table, "player.exe", {{101, true}}, 100, captured));
  EXPECT_TRUE(app_moved(table, "player.exe", {{101, false}, {200, true}}, 100, captured))
      << "another instance plays while the captured one is silent";
  EXPECT_FALSE(app_moved(table, "player.exe", {{101, true}, {200, true}}, 100, captured)) << "equal levels";
  EXPECT_TRUE(app_moved(table, "player.exe", {{101, true}, {100, true}}, 100, captured))
      << "a new process of the tree opened a session";
  EXPECT_FALSE(app_moved(table, "player.exe", {{200, true}}, 555, captured)) << "the captured process ended";
}

TEST(AppDisplayName, PrefersTheDescriptionThenCleansTheFileName) {
  struct Row {
    std::optional<std::string_view> description;
    std::string_view exe;
    std::string_view expected;
  };
  const Row rows[] = {
      {"  Media Player  ", "player.exe", "Media Player"},
      {"   ", "player.exe", "player"},
      {std::nullopt, "org.example.player", "player"},
      {std::nullopt, "alpha.beta.exe", "alpha.beta"},
      {std::nullopt, "My Player.EXE", "My Player"},
      {std::nullopt, "my.app.EXE", "my.app"},
      {std::nullopt, "a.b.", "a.b."},
      {std::nullopt, ".exe", ""},
      {std::nullopt, " firefox ", "firefox"},
      {std::nullopt, "my.odd app.x", "my.odd app.x"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(app_display_name(row.description, row.exe), row.expected) << row.exe;
  }
  EXPECT_EQ(audio_app_from_exe("Player.exe"), (AudioApp{"Player", std::nullopt}));
}

}  // namespace
}  // namespace tavro::audio
