#include "sharing/nearby/nearby_status.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/app.h"
#include "sharing/common/sharing_slots.h"
#include "sharing/nearby/nearby_event.h"
#include "sharing/testing/nearby_bench.h"
#include "sharing/testing/talk_testing.h"

namespace tavro::app::sharing {
namespace {

using namespace std::chrono_literals;

struct StatusBench {
  StatusBench() { server->clock = &clock; }

  // check: one status check; the statuses pushed so far.
  const std::vector<NearbyStatus>& check() {
    status_check(*server, last, [this](const NearbyStatus& s) { pushed.push_back(s); });
    return pushed;
  }

  base::ManualClock clock;
  std::shared_ptr<NearbyServer> server = std::make_shared<NearbyServer>();
  NearbyStatus last;
  std::vector<NearbyStatus> pushed;
};

TEST(NearbyStatus, AScreenCountsUnderSixSecondsAndItsLeavingIsPushed) {
  StatusBench bench;
  bench.server->viewers.replace(ViewerTable{.seen = {{"tv", bench.clock.now()}}});
  ASSERT_EQ(bench.check().size(), 1u);
  EXPECT_EQ(bench.pushed.back(), NearbyStatus{.viewers = 1});
  bench.clock.advance(5999ms);
  EXPECT_EQ(bench.check().size(), 1u) << "still counted, nothing changed";
  bench.clock.advance(1ms);
  ASSERT_EQ(bench.check().size(), 2u);
  EXPECT_EQ(bench.pushed.back(), NearbyStatus{});
  EXPECT_TRUE(bench.server->viewers.copy().seen.empty()) << "the stale screen is removed";
  EXPECT_EQ(bench.check().size(), 2u);
  // A return to an earlier value is a change again.
  bench.server->viewers.replace(ViewerTable{.seen = {{"phone", bench.clock.now()}}});
  ASSERT_EQ(bench.check().size(), 3u);
  EXPECT_EQ(bench.pushed.back(), NearbyStatus{.viewers = 1});
}

TalkListener listener(base::SteadyTime seen, std::string lang, bool original = false, bool listening = false,
                      std::uint32_t hand = 0, HandState state = HandState::Down) {
  return {.last_seen = seen,
          .lang = std::move(lang),
          .listening = listening,
          .original = original,
          .hand = hand,
          .hand_state = state};
}

TEST(NearbyStatus, ATalkCountsLanguagesInOfferOrderVoicesListenedToAndHandsByNumber) {
  StatusBench bench;
  auto talk = std::make_shared<Talk>();
  talk->pair = {.source = "en", .target = "es"};
  talk->offer = {{"ko", false}, {"ja", false}, {"zh", false}, {"es", false}, {"en", false}, {"en", true}};
  talk->voiced = {"ja", "ko", "en"};
  const base::SteadyTime now = bench.clock.now();
  talk->listeners.replace(listener_table({
      {"a", listener(now, "ko", false, true, 3, HandState::Taken)},
      {"b", listener(now, "ko", false, false, 1, HandState::Raised)},
      {"c", listener(now, "en", true, false, 2, HandState::Raised)},
      {"d", listener(now - 6s, "zh", false, true, 4, HandState::Raised)},  // timed out
      {"e", listener(now - 2s, "ja", false, false, 9, HandState::Down)},   // voiced, but does not listen
  }));
  bench.server->talk = talk;
  const NearbyStatus status = nearby_status_record(*bench.server);
  EXPECT_EQ(status.viewers, 4u);
  EXPECT_EQ(status.languages, (std::vector<LanguageCount>{{"ko", 2}, {"ja", 1}, {"en", 1}}))
      << "the original en is counted apart from a translation into en";
  EXPECT_EQ(status.speech, (std::vector<std::string>{"ko"}));
  EXPECT_EQ(status.hands, (std::vector<RaisedHand>{{"ko", 1, false}, {"en", 2, false}, {"ko", 3, true}}));
  EXPECT_EQ(talk->listeners.copy().entries.count("d"), 0u);
  // The status object the pages read: the same rows, each with its members in name order.
  const nlohmann::json payload = nearby_status_payload(status, ShareMode{.talk = true, .max = 10});
  EXPECT_EQ(
      payload["hands"].dump(),
      R"([{"lang":"ko","n":1,"taken":false},{"lang":"en","n":2,"taken":false},{"lang":"ko","n":3,"taken":true}])");
  EXPECT_EQ(payload["languages"].dump(),
            R"([{"count":2,"lang":"ko"},{"count":1,"lang":"ja"},{"count":1,"lang":"en"}])");
  EXPECT_EQ(payload["speech"].dump(), R"(["ko"])");
}

TEST(NearbyStatus, TheTablesExampleTwoKoreanAndOneOriginalEnglish) {
  StatusBench bench;
  auto talk = std::make_shared<Talk>();
  talk->offer = {{"ko", false}, {"ja", false}, {"zh", false}, {"es", false}, {"en", true}};
  const base::SteadyTime now = bench.clock.now();
  talk->listeners.replace(
      listener_table({{"1", listener(now, "ko")}, {"2", listener(now, "ko")}, {"3", listener(now, "en", true)}}));
  bench.server->talk = talk;
  EXPECT_EQ(nearby_status_record(*bench.server).languages, (std::vector<LanguageCount>{{"ko", 2}, {"en", 1}}));
}

struct Handed {
  std::optional<engine::LanguagePair> pair;
  std::vector<std::string> langs;
};

TEST(NearbyStatus, ATalksPushHandsTheListenersLanguagesWithItsPairThenTheEvent) {
  testing::NearbyBench nearby;
  std::vector<Handed> handed;
  const ListenersChanged record = [&](core::App&, const std::optional<engine::LanguagePair>& pair,
                                      std::span<const std::string> langs) {
    handed.push_back({pair, {langs.begin(), langs.end()}});
  };
  const engine::LanguagePair en_es{.source = "en", .target = "es"};
  const StatusPush push = nearby_on_status(nearby.app(), 7, ShareMode{.talk = true, .max = 5}, en_es, record);
  push(NearbyStatus{.viewers = 3, .languages = {{"ko", 2}, {"ja", 1}}});
  push(NearbyStatus{});
  ASSERT_EQ(handed.size(), 2u);
  EXPECT_EQ(handed[0].pair, en_es);
  EXPECT_EQ(handed[0].langs, (std::vector<std::string>{"ko", "ja"}));
  EXPECT_TRUE(handed[1].langs.empty()) << "all left: an empty list";
  const std::vector<nlohmann::json> events = nearby.events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["viewers"], 3);
  EXPECT_EQ(events[0]["session"], 7);
  EXPECT_EQ(events[0]["talk"], true);
  EXPECT_EQ(events[0]["max"], 5);
  EXPECT_EQ(events[0]["languages"], (nlohmann::json{{{"count", 2}, {"lang", "ko"}}, {{"count", 1}, {"lang", "ja"}}}));

  // A meeting share hands nothing over.
  nearby_on_status(nearby.app(), 8, ShareMode{}, std::nullopt, record)(NearbyStatus{.viewers = 1});
  EXPECT_EQ(handed.size(), 2u);
  EXPECT_EQ(nearby.events().back()["viewers"], 1);
}

TEST(NearbyStatus, TheStateIsOffWithoutAShareAndCountsTheRunningOne) {
  testing::NearbyBench nearby;
  EXPECT_FALSE(nearby_state(nearby_slot(nearby.app().state())));
  ASSERT_TRUE(nearby.start());
  const auto running = nearby_slot(nearby.app().state()).running.copy();
  running->server->viewers.replace(ViewerTable{.seen = {{"tv", running->server->clock->now()}}});
  const std::optional<NearbyState> state = nearby_state(nearby_slot(nearby.app().state()));
  ASSERT_TRUE(state);
  EXPECT_EQ(state->url, running->url);
  EXPECT_EQ(state->status.viewers, 1u);
  EXPECT_FALSE(state->talk);
  EXPECT_EQ(state->max, kMaxListeners);
  EXPECT_EQ(nearby.call("nearby_status").value()["viewers"], 1);
}

}  // namespace
}  // namespace tavro::app::sharing
