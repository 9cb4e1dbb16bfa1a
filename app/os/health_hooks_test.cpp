#include "os/health_hooks.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "core/app.h"
#include "core/interrupted.h"
#include "core/state/app_state.h"
#include "core/testing/test_app.h"
#include "settings/record.h"

namespace tavro::app::os {
namespace {

using nlohmann::json;

TEST(UsageMode, ByProfileThenMode) {
  settings::Settings s = settings::settings_default();
  EXPECT_EQ(usage_mode(s), 0);
  s.mode = "room";
  EXPECT_EQ(usage_mode(s), 1);
  s.profile = "viewing";
  EXPECT_EQ(usage_mode(s), 2);
  s.profile = "talk";
  EXPECT_EQ(usage_mode(s), 3);
}

// The run's first "listening" writes the running marker, once; every payload reaches the recent events log;
// the run's end takes the marker away.
TEST(RunRecordsFollower, TheFirstListeningWritesTheMarkerOnceAndTheRunsEndTakesItAway) {
  core::interrupted_mode_clear();
  base::testing::TempFolder folder{"run-records"};
  RunningMarker marker(500, [](std::uint32_t) { return false; });
  marker.running_marker_check(folder.path());
  CrashRecords crashes({.own_pid = 500, .other_running = [](std::uint32_t) { return false; }});
  ASSERT_TRUE(crashes.configure(folder.path(), "1.0.0"));
  settings::Settings settings = settings::settings_default();
  settings.mode = "room";
  core::testing::TestApp t;
  core::App& app = t.make_with(settings);
  core::EventFollower follower = run_records_follower(app, marker, crashes);

  const engine::Event event = engine::session_failure("unused");
  json payload = {{"kind", "state"}, {"state", "listening"}, {"device", "Mic"}};
  core::EventPass pass{.payload = payload, .settings = &settings, .event = &event};
  follower.follow(pass);
  const std::filesystem::path file = folder.path() / kRunningMarkerFile;
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(marker_parse(base::testing::read_text(file))->mode, "in_person");
  follower.follow(pass);
  EXPECT_EQ(app.state().recent_events.copy().size(), 2u);

  follower.ended();
  EXPECT_FALSE(std::filesystem::exists(file));
  follower.follow(pass);  // the run listened already: no second marker
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace tavro::app::os
