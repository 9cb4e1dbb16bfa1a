// The nearby share follows a meeting run by the real engine host: the program's followers, the sharing hooks
// and a share listening on 127.0.0.1.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "core/program_settings/settings_effects.h"
#include "core/sharing_hooks.h"
#include "core/sharing_steps.h"
#include "core/testing/core_settings_followers.h"
#include "engine_host/testing/scripted_host_run.h"
#include "meeting/record/record_follower.h"
#include "privacy/personal_follower.h"
#include "settings/apply.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/nearby/captions_answer.h"
#include "sharing/nearby/nearby_server.h"
#include "sharing/nearby/sharing_followers.h"
#include "sharing/nearby/sharing_hooks.h"
#include "sharing/testing/nearby_bench.h"

namespace tavro::app::engine_host {
namespace {

// The program's followers of a meeting's start and end that this library's tests reach: the nearby share's and
// the meeting record's.
app::core::MeetingFollowers nearby_follow_meetings(app::core::App& app) {
  return {sharing::nearby_meeting_follower(app), meeting::meeting_record_follower(app)};
}

// The program's followers of the sharing servers' rooms, with the masking between them.
app::core::EventFollowers nearby_follow_followers(app::core::App& app, std::uint64_t) {
  return {app::core::phones_room_follower(app), privacy::masking_follower(), app::core::nearby_room_follower(app)};
}

using nlohmann::json;
using testing::ScriptedHostRun;

// script_line: a line event `after_ms` after the one before.
std::string script_line(std::uint64_t after_ms, std::uint64_t id, const std::string& target) {
  const json event = {{"kind", "line"},
                      {"id", id},
                      {"source", "said " + std::to_string(id)},
                      {"target", target},
                      {"lang", {{"source", "en"}, {"target", "ko"}}}};
  return json{{"after_ms", after_ms}, {"event", event}}.dump() + "\n";
}

class NearbyFollowTest : public ::testing::Test {
 protected:
  NearbyFollowTest() {
    bench.t.sharing = sharing::program_sharing_hooks();
    bench.t.settings_followers = app::core::testing::core_settings_followers_with(
        [](app::core::App& app) { return settings::SettingsFollowers{sharing::nearby_remask_settings_follower(app)}; });
    auto started = bench.start();
    if (!started) throw std::runtime_error(started.error().message);
    server = sharing::nearby_slot(bench.app().state()).running.copy()->server;
  }

  std::unique_ptr<ScriptedHostRun> run(const std::string& script) {
    return std::make_unique<ScriptedHostRun>(bench.t, bench.app(), folder.file("meeting.jsonl", script),
                                             nearby_follow_meetings, nearby_follow_followers);
  }
  sharing::MeetingRoom room() const { return server->meeting_room.copy(); }
  std::vector<std::uint64_t> ids() const {
    std::vector<std::uint64_t> out;
    for (const sharing::MeetingRoomLine& line : room().lines) out.push_back(line.id);
    return out;
  }

  sharing::testing::NearbyBench bench;
  base::testing::TempFolder folder{"tavro-nearby-follow"};
  std::shared_ptr<sharing::NearbyServer> server;
};

TEST_F(NearbyFollowTest, AScriptedMeetingLeavesItsNewestLinesInOrderInTheSharesRoom) {
  std::string script = "{\"after_ms\":0,\"event\":{\"kind\":\"state\",\"state\":\"listening\",\"device\":\"Mic\"}}\n";
  for (std::uint64_t id = 1; id <= 8; ++id) script += script_line(100, id, "줄 " + std::to_string(id));
  auto host = run(script);
  host->advance_until([&] { return !room().lines.empty() && room().lines.back().id == 8; });
  // A live input opened the confirmation cards at the host's start.
  EXPECT_TRUE(server->confirmations_open.load());
  host->finish();
  EXPECT_EQ(ids(), (std::vector<std::uint64_t>{3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(room().lines.back().text, "줄 8");
  EXPECT_EQ(room().lines.back().lang, "ko");
  EXPECT_EQ(room().revision, 8u);
  // The end of the engine's events closed them again, and the room keeps its lines for the screens.
  EXPECT_FALSE(server->confirmations_open.load());
  EXPECT_FALSE(sharing::nearby_slot(bench.app().state()).confirmations_open.load());
  const json answer = json::parse(sharing::captions_answer(*server, std::nullopt, false, sharing::kDefaultLook).body);
  EXPECT_EQ(answer["lines"].size(), 6u);
  EXPECT_EQ(answer["lines"][0]["text"], "줄 3");
}

TEST_F(NearbyFollowTest, MaskingSwitchedOnMidMeetingMasksTheKeptLinesAndTheNewOnes) {
  // The second line a minute later: the host's start may take seconds of the clock before the first event.
  auto host = run(script_line(0, 1, "call 010-1234-5678") + script_line(60000, 2, "write to a@example.com"));
  host->advance_until([&] { return room().revision == 1; });
  EXPECT_EQ(room().lines[0].text, "call 010-1234-5678");
  core::AppApplyEffects effects(bench.app());
  core::AppState& state = bench.app().state();
  ASSERT_TRUE(
      settings::apply_settings_patch(state.settings, state.settings_file(), effects, {{"mask_personal", true}}));
  EXPECT_EQ(room().lines[0].text, "call ••••");
  EXPECT_EQ(room().revision, 2u);
  host->advance_until([&] { return room().lines.size() == 2; });
  host->finish();
  EXPECT_EQ(room().lines[1].text, "write to ••••");
  EXPECT_EQ(room().revision, 3u);
}

// The feed writes, screens read and the share stops at once: every answer shows one state of the room.
TEST_F(NearbyFollowTest, TheFeedCaptionsAnswersAndAStopRace) {
  std::string script;
  for (std::uint64_t id = 1; id <= 60; ++id) script += script_line(10, id, "line " + std::to_string(id));
  std::atomic<bool> reading{true};
  std::atomic<std::uint64_t> answers{0};
  std::thread screen([&] {
    while (reading.load()) {
      const json answer =
          json::parse(sharing::captions_answer(*server, std::nullopt, false, sharing::kDefaultLook).body);
      const json& lines = answer["lines"];
      EXPECT_LE(lines.size(), sharing::kRoomLines);
      // Lines arrive one per revision: a room of n lines at revision r holds lines r-n+1 to r.
      for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i]["id"].get<std::uint64_t>(), answer["rev"].get<std::uint64_t>() - lines.size() + 1 + i);
      }
      answers.fetch_add(1);
    }
  });
  auto host = run(script);
  host->advance_until([&] { return room().revision >= 20; });
  std::thread stopper([&] { EXPECT_EQ(bench.call("nearby_stop").value(), nullptr); });
  host->advance_until([&] { return sharing::nearby_slot(bench.app().state()).running.copy() == nullptr; });
  stopper.join();
  host->finish();
  reading.store(false);
  screen.join();
  EXPECT_GT(answers.load(), 0u);
  EXPECT_EQ(room().revision, 0u);  // the stop emptied the room; the feed found no share after it
  EXPECT_TRUE(room().lines.empty());
}

}  // namespace
}  // namespace tavro::app::engine_host
