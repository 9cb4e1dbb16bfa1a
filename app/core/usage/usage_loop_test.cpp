#include "core/usage/usage_loop.h"

#include <mutex>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/testing/test_app.h"
#include "core/usage_hooks.h"
#include "core/usage_steps.h"
#include "settings/testing/saved_change.h"

namespace tavro::app::core {
namespace {

using ::testing::ElementsAre;

TEST(UsageCountingAllowed, NeedsTheSettingTheServiceAndNoOfflinePolicy) {
  struct Case {
    bool usage_counts;
    bool service;
    bool offline;
    bool allowed;
  };
  for (const Case& c : {Case{true, true, false, true}, Case{false, true, false, false}, Case{true, false, false, false},
                        Case{true, true, true, false}}) {
    settings::Settings s = settings::settings_default();
    s.usage_counts = c.usage_counts;
    settings::Policy policy;
    policy.offline = c.offline;
    const std::optional<std::string> service = c.service ? std::optional<std::string>("https://service") : std::nullopt;
    EXPECT_EQ(usage_counts_allowed(s, service, policy), c.allowed) << c.usage_counts << c.service << c.offline;
  }
}

// Recorded: what the loop's passes did.
struct Recorded {
  std::mutex mutex;
  std::vector<std::string> calls;
  void note(std::string call) {
    std::lock_guard lock(mutex);
    calls.push_back(std::move(call));
  }
  std::vector<std::string> copy() {
    std::lock_guard lock(mutex);
    return calls;
  }
};

UsageActions recording(Recorded& recorded) {
  return {.counts_set = [&recorded](App&, bool on) { recorded.note(on ? "counting on" : "counting off"); },
          .summary_send = [&recorded](App&) { recorded.note("summary sent"); }};
}

TEST(UsageLoop, PassesComeNinetySecondsAfterTheStartThenHourly) {
  testing::TestApp t;
  settings::Settings s = settings::settings_default();
  s.usage_counts = false;
  App& app = t.make_with(s);
  Recorded recorded;
  UsageLoop loop;
  usage_loop_start(loop, app, recording(recorded));
  t.clock.await_waiters(1);
  t.clock.advance(kUsageFirstPassAfter - std::chrono::seconds(1));
  t.clock.await_waiters(1);
  EXPECT_TRUE(recorded.copy().empty());
  t.clock.advance(std::chrono::seconds(1));
  t.clock.await_waiters(1);  // the first pass is done and the loop sleeps again
  EXPECT_THAT(recorded.copy(), ElementsAre("counting off"));
  t.clock.advance(kUsagePassEvery - std::chrono::seconds(1));
  t.clock.await_waiters(1);
  EXPECT_THAT(recorded.copy(), ElementsAre("counting off"));
  t.clock.advance(std::chrono::seconds(1));
  t.clock.await_waiters(1);
  EXPECT_THAT(recorded.copy(), ElementsAre("counting off", "counting off"));
  loop.stop();
}

TEST(UsageLoop, WithoutTheServiceCountingIsOffAndNothingIsSent) {
  testing::TestApp t;
  settings::Settings s = settings::settings_default();
  s.usage_counts = true;  // on, but no service address is configured
  App& app = t.make_with(s);
  Recorded recorded;
  usage_pass(app, recording(recorded));
  EXPECT_THAT(recorded.copy(), ElementsAre("counting off"));
}

TEST(UsageLoop, AStoppedLoopEndsAtOnceAndDoesNotStartAgain) {
  testing::TestApp t;
  App& app = t.make_with(settings::settings_default());
  Recorded recorded;
  UsageLoop loop;
  usage_loop_start(loop, app, recording(recorded));
  t.clock.await_waiters(1);
  loop.stop();
  usage_loop_start(loop, app, recording(recorded));
  t.clock.advance(kUsageFirstPassAfter);
  EXPECT_EQ(t.clock.waiters(), 0u);
  EXPECT_TRUE(recorded.copy().empty());
}

// The usage records' hooks of a TestApp, recording the switch.
UsageHooks recording_hooks(Recorded& recorded) {
  return {.folder_set = [&recorded](App&) { recorded.note("folder set"); },
          .counts_set = [&recorded](App&, bool on) { recorded.note(on ? "counting on" : "counting off"); }};
}

TEST(UsageRecordsStart, SetsTheFolderThenSwitchesCountingToTheAnswer) {
  for (const bool addressed : {false, true}) {
    SCOPED_TRACE(addressed);
    testing::TestApp t;
    Recorded recorded;
    t.usage = recording_hooks(recorded);
    if (addressed) {
      t.account.service_base_url = [](const base::EnvLookup&) { return std::optional<std::string>("https://x.test"); };
    }
    settings::Settings s = settings::settings_default();
    s.usage_counts = true;
    App& app = t.make_with(s);
    usage_records_start(app);
    EXPECT_THAT(recorded.copy(), ElementsAre("folder set", addressed ? "counting on" : "counting off"));
  }
}

TEST(UsageSettingsEffect, NeverSwitchesCountingOnWithoutTheServiceAddress) {
  for (const bool addressed : {false, true}) {
    SCOPED_TRACE(addressed);
    testing::TestApp t;
    Recorded recorded;
    t.usage = recording_hooks(recorded);
    if (addressed) {
      t.account.service_base_url = [](const base::EnvLookup&) { return std::optional<std::string>("https://x.test"); };
    }
    App& app = t.make_with(settings::settings_default());
    const settings::SettingsFollower follower = usage_counts_settings_follower(app);
    const auto on = settings::testing::saved_change(settings::settings_default(), {{"usage_counts", true}});
    EXPECT_TRUE(settings::testing::follow(follower, on));
    EXPECT_TRUE(
        settings::testing::follow(follower, settings::testing::saved_change(on.settings, {{"usage_counts", false}})));
    EXPECT_THAT(recorded.copy(), ElementsAre(addressed ? "counting on" : "counting off", "counting off"));
  }
}

}  // namespace
}  // namespace tavro::app::core
