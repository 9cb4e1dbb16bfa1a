#include "core/program_changes.h"

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "core/startup.h"
#include "core/testing/test_app.h"

namespace tavro::app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::TestApp;

// ProgramChangesTest: an App started over a settings file written by the test.
class ProgramChangesTest : public ::testing::Test {
 protected:
  fs::path config_file() const { return t.home / "config" / "tavro" / "config.json"; }
  App& start_over(const std::string& text) {
    fs::create_directories(config_file().parent_path());
    base::testing::write_text(config_file(), text);
    t.derived.setup_done = [](const settings::Settings&) { return true; };
    App& app = t.make();
    auto ready = app_setup(app);
    EXPECT_TRUE(ready) << (ready ? "" : ready.error().message);
    return app;
  }
  // follow: heard_language_follow, waiting for its save.
  bool follow(App& app, std::string_view code) {
    auto saving = heard_language_follow(app, code);
    if (!saving) return false;
    saving->join();
    return true;
  }

  TestApp t;
};

TEST_F(ProgramChangesTest, AnUnreadableFileHoldsEveryAutomaticChange) {
  App& app = start_over("{ not json");
  ASSERT_TRUE(app.state().settings_error());
  const settings::Settings before = app.state().settings_in_force();

  auto kept = settings_patch_unless_held(app, {{"caption_size", 50}});
  ASSERT_TRUE(kept.has_value()) << kept.error().message;
  EXPECT_EQ(kept->caption_size, before.caption_size);
  EXPECT_EQ(app.state().settings_in_force().caption_size, before.caption_size);
  EXPECT_EQ(base::testing::read_text(config_file()), "{ not json");
  EXPECT_FALSE(fs::exists(config_file().string() + ".bak"));
  EXPECT_TRUE(t.emitter.sent().empty());
}

TEST_F(ProgramChangesTest, AReadableFileTakesTheChangeThroughTheApplyPath) {
  App& app = start_over(R"({"caption_size": 30})");
  ASSERT_FALSE(app.state().settings_error());

  auto saved = settings_patch_unless_held(app, {{"caption_size", 50}});
  ASSERT_TRUE(saved.has_value()) << saved.error().message;
  EXPECT_EQ(saved->caption_size, 50u);
  EXPECT_EQ(app.state().settings_in_force().caption_size, 50u);
  EXPECT_EQ(base::testing::read_text(config_file()), settings::settings_to_file_text(*saved));

  auto bad = settings_patch_unless_held(app, {{"caption_size", "big"}});
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(app.state().settings_in_force().caption_size, 50u);
}

TEST_F(ProgramChangesTest, TheHeardLanguageIsSavedOnlyWhenItChangesWhatIsWatched) {
  App& app = start_over(R"({"profile": "viewing", "viewing_language": "auto", "viewing_heard": "en"})");
  EXPECT_FALSE(follow(app, "fr")) << "outside the five codes";
  EXPECT_FALSE(follow(app, "en")) << "already heard";
  EXPECT_EQ(app.state().settings_in_force().viewing_heard, "en");

  EXPECT_TRUE(follow(app, "ja"));
  EXPECT_EQ(app.state().settings_in_force().viewing_heard, "ja");
  EXPECT_NE(base::testing::read_text(config_file()).find("\"viewing_heard\": \"ja\""), std::string::npos);
}

}  // namespace
}  // namespace tavro::app
