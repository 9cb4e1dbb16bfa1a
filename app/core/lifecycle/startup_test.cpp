#include "core/lifecycle/startup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/log.h"
#include "base/testing/temp_folder.h"
#include "core/lifecycle/profile_lock.h"
#include "core/lifecycle/share_folder.h"
#include "core/testing/test_app.h"

namespace tavro::app::core {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using testing::TestApp;

TEST(FirstWindow, SetupFirstThenTheLiveWindowForAChosenFileElseStart) {
  settings::Settings s = settings::settings_default();
  EXPECT_EQ(first_window(false, false, false, false, s, false), "setup");
  EXPECT_EQ(first_window(true, true, false, false, s, false), "setup");  // an unreadable file: not done
  EXPECT_EQ(first_window(true, false, false, false, s, false), "start");
  EXPECT_EQ(first_window(true, false, true, false, s, false), "captions");
  EXPECT_EQ(first_window(false, true, false, true, s, false), "captions");  // preview counts as done
  s.mode = "room";
  s.room_view = true;
  EXPECT_EQ(first_window(true, false, true, false, s, false), "room");
}

class AppSetupTest : public ::testing::Test {
 protected:
  fs::path config_folder() const { return t.home / "config" / "tavro"; }
  fs::path data_folder() const { return t.home / "data" / "tavro"; }
  void write_settings(const std::string& text, const std::string& name = "config.json") {
    fs::create_directories(config_folder());
    base::testing::write_text(config_folder() / name, text);
  }
  App& set_up() {
    App& app = t.make();
    auto ready = app_setup(app);
    EXPECT_TRUE(ready) << (ready ? "" : ready.error().message);
    return app;
  }
  std::vector<std::string> created() const {
    std::vector<std::string> out;
    for (const auto& request : t.windows.requests()) {
      if (request.starts_with("create ")) out.push_back(request.substr(7));
    }
    return out;
  }

  TestApp t;
};

TEST_F(AppSetupTest, AFirstStartOpensSetUpAndTheTray) {
  App& app = set_up();
  EXPECT_THAT(created(), ElementsAre("setup"));
  EXPECT_TRUE(t.windows.state("setup")->visible);
  ASSERT_EQ(t.trays.made(), 1u);
  EXPECT_EQ(t.trays.last()->request().id, "tavro");
  EXPECT_EQ(t.trays.last()->request().tooltip, "Tavro");
  EXPECT_EQ(app.records().tray.icon.copy(), t.trays.last());
  EXPECT_TRUE(app.state().first_language.load());
  EXPECT_EQ(app.state().settings_path(), config_folder() / "config.json");
  EXPECT_FALSE(fs::exists(config_folder() / "config.json"));  // nothing is written at start
}

TEST_F(AppSetupTest, WithSetUpDoneTheStartWindowOpensUnlessTheSettingsFileWasChosen) {
  t.derived.setup_done = [](const settings::Settings&) { return true; };
  write_settings("{}");
  set_up();
  EXPECT_THAT(created(), ElementsAre("start"));
}

TEST_F(AppSetupTest, AChosenSettingsFileOpensTheLiveWindow) {
  t.derived.setup_done = [](const settings::Settings&) { return true; };
  t.env["TAVRO_CONFIG"] = "alt.json";
  write_settings(R"({"mode": "room", "room_view": true})", "alt.json");
  App& app = set_up();
  EXPECT_EQ(app.state().settings_path(), config_folder() / "alt.json");
  EXPECT_THAT(created(), ElementsAre("room"));
  EXPECT_FALSE(app.state().first_language.load());
}

TEST_F(AppSetupTest, AnEmptyTavroConfigIsTheNormalStart) {
  t.derived.setup_done = [](const settings::Settings&) { return true; };
  t.env["TAVRO_CONFIG"] = "";
  App& app = set_up();
  EXPECT_EQ(app.state().settings_path(), config_folder() / "config.json");
  EXPECT_THAT(created(), ElementsAre("start"));
}

TEST_F(AppSetupTest, AnUnreadableSettingsFileKeepsItsErrorAndOpensSetUp) {
  t.derived.setup_done = [](const settings::Settings&) { return true; };
  write_settings("{ not json");
  App& app = set_up();
  ASSERT_TRUE(app.state().settings_error());
  EXPECT_THAT(*app.state().settings_error(), ::testing::StartsWith((config_folder() / "config.json").string()));
  EXPECT_THAT(created(), ElementsAre("setup"));
  EXPECT_EQ(base::testing::read_text(config_folder() / "config.json"), "{ not json");
}

TEST_F(AppSetupTest, AFirstWindowOrTrayThatFailsFailsSetUp) {
  t.windows.refuse_create("no display");
  App& app = t.make();
  const auto failed = app_setup(app);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "no display");
  EXPECT_EQ(t.trays.made(), 0u);

  TestApp other;
  other.trays.refuse("no tray");
  const auto no_tray = app_setup(other.make());
  ASSERT_FALSE(no_tray);
  EXPECT_EQ(no_tray.error().message, "no tray");
}

TEST_F(AppSetupTest, AnUnsetPrepareAtOpenFollowsTheMemory) {
  struct Case {
    std::optional<std::string> meminfo;
    std::string file;
    bool prepare;
  };
  const std::vector<Case> cases = {
      {"MemTotal:       14648437 kB\n", "{}", false},  // 14,999,999,488 bytes
      {"MemTotal:       14648438 kB\n", "{}", true},   // 15,000,000,512 bytes
      {std::nullopt, "{}", true},                      // unreadable
      {"MemFree: 5 kB\n", "{}", true},                 // no total
      {"MemTotal:       64000000 kB\n", R"({"prepare_at_open": false})", false},
  };
  for (const auto& c : cases) {
    TestApp one;
    one.meminfo = c.meminfo;
    fs::create_directories(one.home / "config" / "tavro");
    base::testing::write_text(one.home / "config" / "tavro" / "config.json", c.file);
    App& app = one.make();
    ASSERT_TRUE(app_setup(app));
    EXPECT_EQ(app.state().settings_in_force().prepare_at_open, c.prepare) << c.meminfo.value_or("<none>");
  }
}

TEST_F(AppSetupTest, TheLastRunsInProcessMarkerIsReportedAndRemoved) {
  fs::create_directories(data_folder());
  base::testing::write_text(data_folder() / "in-app-translation.running", "");
  base::LogCapture capture;
  set_up();
  EXPECT_THAT(capture.lines(),
              Contains("translation: the last run ended inside llama.cpp; the separate server translates"));
  EXPECT_FALSE(fs::exists(data_folder() / "in-app-translation.running"));
}

TEST_F(AppSetupTest, TheHealthRecordsAreReadEarlyAndAWaitingReportIsOfferedOnlyWhenSetUpIsDone) {
  struct Case {
    bool setup_done, marker, waits, preview;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {true, false, true, false, {"read preview=0", "check marker=0", "offer"}},
      {true, true, false, false, {"read preview=0", "check marker=1"}},
      {false, false, true, false, {"read preview=0", "check marker=0"}},
      {true, false, true, true, {"read preview=1", "check marker=0"}},
  };
  for (const Case& c : cases) {
    TestApp run;
    std::vector<std::string> calls;
    run.derived.setup_done = [&](const settings::Settings&) { return c.setup_done; };
    if (c.preview) run.env["TAVRO_PREVIEW"] = "1";
    if (c.marker) {
      fs::create_directories(run.home / "data" / "tavro");
      base::testing::write_text(run.home / "data" / "tavro" / "in-app-translation.running", "");
    }
    run.health = {
        .markers_read =
            [&](App& app, bool preview) {
              // Before anything else: the settings are not read yet.
              EXPECT_FALSE(app.state_registered());
              calls.push_back("read preview=" + std::to_string(preview));
            },
        .crash_check =
            [&](App&, bool marker) {
              calls.push_back("check marker=" + std::to_string(marker));
              return c.waits;
            },
        .crash_offer = [&](App&) { calls.push_back("offer"); },
    };
    ASSERT_TRUE(app_setup(run.make()));
    EXPECT_EQ(calls, c.calls);
  }
}

TEST_F(AppSetupTest, TheShareFolderGoesWithoutFollowingLinks) {
  base::testing::TempFolder outside{"tavro-outside"};
  outside.write("keep.txt", "mine");
  const fs::path share = t.home / "runtime" / "tavro" / "tavro-share";
  fs::create_directories(share);
  base::testing::write_text(share / "tavro-share.md", "notes");
  fs::create_directory_symlink(outside.path(), share / "elsewhere");
  App& app = set_up();
  EXPECT_EQ(share_folder(app.folders()), share);
  EXPECT_FALSE(fs::exists(fs::symlink_status(share)));
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
}

TEST_F(AppSetupTest, TheWebProfileIsResetOnlyWhenNoOtherInstanceHoldsIt) {
  const fs::path profile = data_folder() / "webengine";
  fs::create_directories(profile / "Local Storage");
  App& app = set_up();
  EXPECT_FALSE(fs::exists(profile));
  EXPECT_TRUE(app.profile_lock().held());

  // A second instance on the same profile leaves it alone while the first holds its lock.
  fs::create_directories(profile / "Cache");
  TestApp second;
  second.env = t.env;
  ASSERT_TRUE(app_setup(second.make()));
  EXPECT_TRUE(fs::exists(profile / "Cache"));
  EXPECT_TRUE(second.app->profile_lock().held());
}

TEST_F(AppSetupTest, OnlyTheProgramsOwnProfileFolderIsEverDeleted) {
  base::testing::TempFolder browser{"tavro-browser"};
  const fs::path theirs = browser / "EBWebView";
  fs::create_directories(theirs / "Default");
  t.env["WEBVIEW2_USER_DATA_FOLDER"] = browser.path().string();
  set_up();
  EXPECT_TRUE(fs::exists(theirs / "Default"));
}

TEST_F(AppSetupTest, AChosenSettingsFileNeverResetsTheWebProfile) {
  const fs::path profile = data_folder() / "webengine";
  fs::create_directories(profile / "Cache");
  t.env["TAVRO_CONFIG"] = (t.home / "elsewhere.json").string();
  App& app = set_up();
  EXPECT_TRUE(fs::exists(profile / "Cache"));
  EXPECT_TRUE(app.profile_lock().held());  // shared: a normal start now leaves the folder too
}

}  // namespace
}  // namespace tavro::app::core
