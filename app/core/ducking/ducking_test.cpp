#include "core/ducking/ducking.h"

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/eventually.h"
#include "core/app.h"
#include "core/commands/dispatch.h"
#include "core/testing/test_app.h"
#include "duck/duck_test_support.h"
#include "duck/journal.h"

namespace tavro::app::core {
namespace {

using duck::testing::ScriptedVolumes;

class DuckingTest : public ::testing::Test {
 protected:
  DuckingTest() {
    volumes->set({{.instance = "tv", .identifier = "sink|tv", .volume = 0.8f, .own = false}});
    t.duck_volumes = [this]() -> Result<std::shared_ptr<duck::SessionVolumes>> {
      ++starts;
      if (!worker) return fail(ErrorKind::Unavailable, "no sound server");
      return std::shared_ptr<duck::SessionVolumes>(volumes);
    };
  }

  App& app() { return t.app ? *t.app : t.make_with({}); }
  std::filesystem::path journal() { return *ducking_journal(app()); }

  testing::TestApp t;
  std::shared_ptr<ScriptedVolumes> volumes = std::make_shared<ScriptedVolumes>();
  std::atomic<int> starts{0};
  bool worker = true;
};

TEST(DuckingLevel, TheFourWordsAndAnyOtherText) {
  const std::pair<std::string_view, float> table[] = {{"slight", 0.5f},         {"lower", 0.2f}, {"quiet", 0.1f},
                                                      {"almost_silent", 0.03f}, {"loud", 0.2f},  {"", 0.2f},
                                                      {"Quiet", 0.2f}};
  for (const auto& [word, level] : table) EXPECT_FLOAT_EQ(ducking_level(word), level) << word;
}

TEST_F(DuckingTest, TheJournalLivesBesideTheSettingsFile) {
  EXPECT_EQ(journal(), app().state().settings_path().parent_path() / "ducked.json");
}

TEST_F(DuckingTest, OneServiceCreatedOnceAndShared) {
  EXPECT_EQ(ducker_existing(app()), nullptr);
  std::vector<std::shared_ptr<duck::Ducker>> seen(4);
  std::vector<std::thread> callers;
  for (auto& slot : seen) callers.emplace_back([&] { slot = ducker_get(app()); });
  for (auto& caller : callers) caller.join();
  ASSERT_NE(seen[0], nullptr);
  for (const auto& ducker : seen) EXPECT_EQ(ducker, seen[0]);
  EXPECT_EQ(ducker_existing(app()), seen[0]);
  EXPECT_EQ(starts.load(), 1);
}

TEST_F(DuckingTest, AWorkerThatDoesNotStartLeavesNoServiceForTheRun) {
  worker = false;
  EXPECT_EQ(ducker_get(app()), nullptr);
  worker = true;
  EXPECT_EQ(ducker_get(app()), nullptr);
  EXPECT_EQ(starts.load(), 1);
}

TEST_F(DuckingTest, TheLevelWordSetsHowFarTheServiceLowers) {
  ducking_level_apply(app(), {});  // no service yet: nothing is created
  EXPECT_EQ(ducker_existing(app()), nullptr);
  auto ducker = ducker_get(app());
  settings::Settings settings;
  settings.dub_level = "almost_silent";
  ducking_level_apply(app(), settings);
  duck::ducker_lower(*ducker);
  EXPECT_FLOAT_EQ(volumes->volume_of("tv"), 0.8f * 0.03f);
  duck::ducker_restore(*ducker);
  settings.dub_level = "loud";
  ducking_level_apply(app(), settings);
  duck::ducker_lower(*ducker);
  EXPECT_FLOAT_EQ(volumes->volume_of("tv"), 0.8f * 0.2f);
}

TEST_F(DuckingTest, ASavedLevelReachesTheService) {
  auto ducker = ducker_get(app());
  std::optional<Result<nlohmann::json>> got;
  ASSERT_TRUE(dispatch_command(
      app(),
      InvokeCall{"save_settings", CallArguments{nlohmann::json{{"patch", {{"dub_level", "slight"}}}}}, "settings",
                 InvokeReply("test", [&](Result<nlohmann::json> reply) { got = std::move(reply); })}));
  ASSERT_TRUE(got && *got) << (got && !*got ? got->error().message : "no reply");
  duck::ducker_lower(*ducker);
  EXPECT_FLOAT_EQ(volumes->volume_of("tv"), 0.8f * 0.5f);
}

TEST_F(DuckingTest, NoJournalAtStartCreatesNoService) {
  ducking_journal_check(app());
  EXPECT_EQ(ducker_existing(app()), nullptr);
  EXPECT_EQ(starts.load(), 0);
}

TEST_F(DuckingTest, AJournalLeftBehindIsPutBackAtStart) {
  volumes->set({{.instance = "tv-2", .identifier = "sink|tv", .volume = 0.16f, .own = false}});
  std::filesystem::create_directories(journal().parent_path());
  duck::journal_save(journal(), {{.instance = "tv", .identifier = "sink|tv", .before = 0.8f, .set = 0.16f}});
  ducking_journal_check(app());
  EXPECT_TRUE(base::testing::eventually([&] { return volumes->volume_of("tv-2") == 0.8f; }));
  EXPECT_TRUE(base::testing::eventually([&] { return !std::filesystem::exists(journal()); }));
  EXPECT_NE(ducker_existing(app()), nullptr);
}

TEST_F(DuckingTest, TheExitRestoresOnlyAServiceThatExists) {
  ducker_restore(app());
  EXPECT_EQ(starts.load(), 0) << "the exit never creates the service";
  auto ducker = ducker_get(app());
  duck::ducker_lower(*ducker);
  ASSERT_FLOAT_EQ(volumes->volume_of("tv"), 0.8f * 0.2f);
  ducker_restore(app());
  EXPECT_FLOAT_EQ(volumes->volume_of("tv"), 0.8f);
}

}  // namespace
}  // namespace tavro::app::core
