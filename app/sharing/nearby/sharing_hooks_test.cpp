#include "sharing/nearby/sharing_hooks.h"

#include <gtest/gtest.h>

#include "core/app.h"
#include "core/engine_slot/watch_slot.h"
#include "core/lifecycle/exit_steps.h"
#include "core/program_settings/settings_effects.h"
#include "core/sharing_steps.h"
#include "core/testing/core_settings_followers.h"
#include "settings/apply.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/nearby/nearby_server.h"
#include "sharing/nearby/sharing_followers.h"
#include "sharing/testing/nearby_bench.h"

namespace tavro::app::sharing {
namespace {

using nlohmann::json;
using testing::NearbyBench;

// bench_apply: `patch` saved through the App's apply path and its followers.
Result<void> bench_apply(core::App& app, const json& patch) {
  core::AppApplyEffects effects(app);
  core::AppState& state = app.state();
  auto applied = settings::apply_settings_patch(state.settings, state.settings_file(), effects, patch);
  if (!applied) return std::unexpected(applied.error());
  return {};
}

// sharing_followers: the sharing servers' followers of a settings change.
settings::SettingsFollowers sharing_followers(core::App& app) {
  return {sharing_translation_settings_follower(app), phones_theme_settings_follower(app),
          nearby_remask_settings_follower(app),       nearby_reset_settings_follower(app),
          sharing_stop_settings_follower(app),        nearby_style_settings_follower(app)};
}

// HookedBench: a share's bench whose App runs with the program's sharing hooks and the sharing servers'
// followers of a settings change.
struct HookedBench : NearbyBench {
  HookedBench() {
    t.sharing = program_sharing_hooks();
    t.settings_followers = core::testing::core_settings_followers_with(sharing_followers);
  }
  std::shared_ptr<NearbyServer> server() {
    const auto running = nearby_slot(app().state()).running.copy();
    return running ? running->server : nullptr;
  }
  Result<void> apply(const json& patch) { return bench_apply(app(), patch); }
};

TEST(SharingHooks, TheExitStopsTheShareFirstAndTellsNobody) {
  HookedBench bench;
  ASSERT_TRUE(bench.start());
  const std::vector<core::ExitStep> steps = core::exit_steps();
  ASSERT_GE(steps.size(), 2u);
  EXPECT_EQ(steps[0].name, "nearby");
  EXPECT_EQ(steps[1].name, "phones");
  const auto server = bench.server();
  steps[0].run(bench.app());
  steps[1].run(bench.app());
  EXPECT_EQ(nearby_slot(bench.app().state()).running.copy(), nullptr);
  EXPECT_FALSE(server->running.load());
  EXPECT_EQ(bench.events().size(), 1u);  // the start's only
}

// The auto-listen watcher keeps still while the nearby share runs, and starts again once the share is over.
TEST(SharingHooks, NoWatcherStartsWhileTheShareRuns) {
  HookedBench bench;
  int spawned = 0;
  bench.settings.auto_listen = true;
  bench.t.derived.setup_done = [](const settings::Settings&) { return true; };
  bench.t.derived.session_config_build = [](core::App&, const settings::Settings&) -> Result<core::SessionBuild> {
    return core::SessionBuild{};
  };
  // A watcher that hears nothing: its reports close at once and its follower ends.
  bench.t.watch_spawn = [&spawned](core::App&, engine::AudioSource, vad::SegmenterConfig,
                                   std::uint8_t mode) -> Result<engine::Watch> {
    ++spawned;
    auto [commands, unused_commands] = base::unbounded_channel<engine::WatchCommand>();
    auto [unused_reports, reports] = base::unbounded_channel<engine::WatchReport>();
    engine::Watch watch;
    watch.commands = std::move(commands);
    watch.reports = std::move(reports);
    watch.stop = engine::make_flag(false);
    watch.state = std::make_shared<std::atomic<std::uint8_t>>(mode);
    return watch;
  };
  ASSERT_TRUE(bench.start());
  core::watch_start(bench.app());
  EXPECT_EQ(spawned, 0);
  EXPECT_FALSE(core::watch_running(bench.app()));
  ASSERT_TRUE(bench.call("nearby_stop"));
  core::watch_start(bench.app());
  EXPECT_EQ(spawned, 1);
  EXPECT_TRUE(core::watch_running(bench.app()));
  core::watch_stop(bench.app());
}

TEST(SharingHooks, WithoutTheHookRecordNothingChanges) {
  NearbyBench bench;
  ASSERT_TRUE(bench.start());
  core::App& app = bench.app();
  app::core::nearby_stop(app);
  app::core::phones_server_stop(app);
  app::core::sharing_stop(app);
  app::core::set_confirmation_input(app, false);
  app::core::nearby_room_apply(app, {{"kind", "line"}, {"id", 1}, {"target", "said"}});
  app::core::confirmation_retranslating(app, 1);
  EXPECT_FALSE(app::core::phones_running(app));
  EXPECT_FALSE(app::core::nearby_running(app));  // the share runs, but the core does not see it
  // Nor does a settings change reach the share without the sharing servers' followers.
  ASSERT_TRUE(bench_apply(app, {{"caption_font", "rounded"},
                                {"caption_spacing", "wide"},
                                {"caption_contrast", "yellow"},
                                {"theme", "dark"},
                                {"translation", "cloud"},
                                {"cloud_consent", 1},
                                {"mask_personal", true},
                                {"recording", "/tmp/meeting.wav"},
                                {"talk_language", "ko"}}));
  const auto running = nearby_slot(app.state()).running.copy();
  ASSERT_NE(running, nullptr);
  EXPECT_FALSE(running->server->confirmations_open.load());
  EXPECT_EQ(running->server->meeting_room.copy().revision, 0u);
  EXPECT_FALSE(nearby_slot(app.state()).server_translation->load());
  EXPECT_EQ(running->server->look.copy(), settings::caption_style(settings::settings_default()));
  EXPECT_EQ(phones_slot(app.state()).theme->copy(), "system");
  EXPECT_EQ(bench.events().size(), 1u);
}

TEST(SharingHooks, TheLookAndTheTranslationFlagReachARunningShare) {
  HookedBench bench;
  ASSERT_TRUE(bench.start());
  const auto server = bench.server();
  const settings::CaptionStyle look{"dyslexic", "wider", "white", "light"};
  ASSERT_TRUE(bench.apply(
      {{"caption_font", "dyslexic"}, {"caption_spacing", "wider"}, {"caption_contrast", "white"}, {"theme", "light"}}));
  EXPECT_EQ(server->look.copy(), look);
  EXPECT_EQ(nearby_look(nearby_slot(bench.app().state())), look);
  EXPECT_FALSE(server->server_translation->load());
  ASSERT_TRUE(bench.apply({{"translation", "cloud"}, {"cloud_consent", 1}}));
  EXPECT_TRUE(server->server_translation->load());
  EXPECT_TRUE(phones_slot(bench.app().state()).server_translation->load());
  // The slot keeps the look once the share has stopped.
  nearby_stop_and_emit(bench.app());
  EXPECT_EQ(nearby_look(nearby_slot(bench.app().state())), look);
}

TEST(SharingHooks, ThePhonesThemeIsDarkOrLightExactlyElseSystem) {
  for (const auto& [theme, word] :
       {std::pair{"dark", "dark"}, {"Dark", "system"}, {"light", "light"}, {"high-contrast", "system"}}) {
    HookedBench bench;
    ASSERT_TRUE(bench.apply({{"theme", theme}})) << theme;
    EXPECT_EQ(phones_slot(bench.app().state()).theme->copy(), word) << theme;
  }
}

TEST(SharingHooks, AProfileChangeStopsTheShareAndSaysSo) {
  HookedBench bench;
  ASSERT_TRUE(bench.start());
  const auto started = bench.events().back()["session"];
  ASSERT_TRUE(bench.apply({{"profile", "talk"}}));
  EXPECT_EQ(nearby_slot(bench.app().state()).running.copy(), nullptr);
  ASSERT_EQ(bench.events().size(), 2u);
  EXPECT_EQ(bench.events()[1]["on"], false);
  EXPECT_EQ(bench.events()[1]["session"], started);
}

TEST(SharingHooks, TheConfirmationGateFollowsTheRecordingInput) {
  HookedBench bench;
  ASSERT_TRUE(bench.start());
  app::core::set_confirmation_input(bench.app(), false);
  EXPECT_TRUE(bench.server()->confirmations_open.load());
  app::core::set_confirmation_input(bench.app(), true);
  EXPECT_FALSE(bench.server()->confirmations_open.load());
  // A new recording closes the gate as well.
  app::core::set_confirmation_input(bench.app(), false);
  ASSERT_TRUE(bench.apply({{"recording", "/tmp/meeting.wav"}}));
  EXPECT_FALSE(bench.server()->confirmations_open.load());
  EXPECT_FALSE(nearby_slot(bench.app().state()).confirmations_open.load());
}

// A meeting's start opens the confirmation cards to a live input and keeps them closed for a recording; the end
// of its input closes them.
TEST(SharingHooks, TheConfirmationGateFollowsTheMeetingsInput) {
  HookedBench bench;
  ASSERT_TRUE(bench.start());
  core::MeetingFollowers meetings{nearby_meeting_follower(bench.app())};
  core::meeting_followers_starting(meetings, {.recorded = false});
  EXPECT_TRUE(bench.server()->confirmations_open.load());
  core::meeting_followers_stopping(meetings);
  EXPECT_FALSE(bench.server()->confirmations_open.load());
  core::meeting_followers_starting(meetings, {.recorded = true});
  EXPECT_FALSE(bench.server()->confirmations_open.load());
  EXPECT_FALSE(nearby_slot(bench.app().state()).confirmations_open.load());
}

TEST(SharingHooks, TheFeedAndTheRetranslationReachTheRunningShare) {
  HookedBench bench;
  ASSERT_TRUE(bench.start());
  const json line = {{"kind", "line"}, {"id", 3}, {"target", "said"}, {"lang", {{"target", "ko"}}}};
  app::core::nearby_room_apply(bench.app(), line);
  app::core::confirmation_retranslating(bench.app(), 3);
  EXPECT_EQ(bench.server()->meeting_room.copy().lines, (std::deque<MeetingRoomLine>{{3, "said", "ko"}}));
}

// Masking turned on while a share runs masks what its screens already show; turned off, it unmasks nothing.
TEST(SharingHooks, MaskingTurnedOnMasksTheKeptLinesAndTurnedOffLeavesThem) {
  HookedBench bench;
  ASSERT_TRUE(bench.start());
  const json line = {{"kind", "line"}, {"id", 1}, {"target", "call 010-1234-5678"}, {"lang", {{"target", "en"}}}};
  app::core::nearby_room_apply(bench.app(), line);
  app::core::nearby_room_apply(bench.app(), {{"kind", "draft"}, {"id", 2}, {"target", "mail a@example.com now"}});
  ASSERT_TRUE(bench.apply({{"mask_personal", true}}));
  MeetingRoom room = bench.server()->meeting_room.copy();
  EXPECT_EQ(room.lines[0].text, "call ••••");
  EXPECT_EQ(room.draft->text, "mail •••• now");
  EXPECT_EQ(room.revision, 3u);
  ASSERT_TRUE(bench.apply({{"mask_personal", false}}));
  room = bench.server()->meeting_room.copy();
  EXPECT_EQ(room.lines[0].text, "call ••••");
  EXPECT_EQ(room.revision, 3u);
}

}  // namespace
}  // namespace tavro::app::sharing
