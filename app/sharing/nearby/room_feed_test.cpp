#include "sharing/nearby/room_feed.h"

#include <gtest/gtest.h>

#include "base/clock.h"
#include "privacy/personal.h"
#include "sharing/nearby/nearby_server.h"
#include "sharing/testing/talk_testing.h"

namespace tavro::app::sharing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

json room_feed_line(std::uint64_t id, std::string target, std::string target_lang = "ko") {
  return {{"kind", "line"},
          {"id", id},
          {"source", "heard " + std::to_string(id)},
          {"target", target},
          {"lang", {{"source", "en"}, {"target", target_lang}}}};
}

json state(std::string word) { return {{"kind", "state"}, {"state", word}}; }

// share_in: a running share in `slot`, its listener never started; a talk when `talk` is given.
NearbyRunning& share_in(NearbySlot& slot, std::shared_ptr<Talk> talk = nullptr, base::Clock* clock = nullptr) {
  auto running = std::make_shared<NearbyRunning>();
  running->stop = std::make_shared<net::ServeStop>();
  running->server = std::make_shared<NearbyServer>();
  running->server->talk = std::move(talk);
  if (clock != nullptr) running->server->clock = clock;
  running->server->confirmations_open.store(slot.confirmations_open.load());
  slot.running.replace(running);
  return *running;
}

struct GateCase {
  const char* name;
  json event;
  bool open_after;
};

class GateWithoutShare : public ::testing::TestWithParam<GateCase> {};

TEST_P(GateWithoutShare, OnlyAFailureOrAStopClosesIt) {
  NearbySlot slot;
  slot.confirmations_open.store(true);
  nearby_room_apply(slot, GetParam().event);
  EXPECT_EQ(slot.confirmations_open.load(), GetParam().open_after);
}

INSTANTIATE_TEST_SUITE_P(Events, GateWithoutShare,
                         ::testing::Values(GateCase{"Failed", state("failed"), false},
                                           GateCase{"Stopped", state("stopped"), false},
                                           GateCase{"Loading", state("loading"), true},
                                           GateCase{"Line", room_feed_line(1, "t"), true},
                                           GateCase{"StoppedWithoutKind", {{"state", "stopped"}}, true},
                                           GateCase{"NotAnObject", json("failed"), true}),
                         [](const ::testing::TestParamInfo<GateCase>& info) { return std::string(info.param.name); });

TEST(SetConfirmationInput, SetsTheSlotsGateAndTheRunningServersAlike) {
  NearbySlot slot;
  set_confirmation_input(slot, false);
  EXPECT_TRUE(slot.confirmations_open.load());
  NearbyRunning& running = share_in(slot);
  EXPECT_TRUE(running.server->confirmations_open.load());
  set_confirmation_input(slot, true);
  EXPECT_FALSE(slot.confirmations_open.load());
  EXPECT_FALSE(running.server->confirmations_open.load());
  set_confirmation_input(slot, false);
  EXPECT_TRUE(slot.confirmations_open.load());
  EXPECT_TRUE(running.server->confirmations_open.load());
}

TEST(SetConfirmationInput, LeavesTheRoomsLines) {
  NearbySlot slot;
  NearbyRunning& running = share_in(slot);
  nearby_room_apply(slot, room_feed_line(1, "kept"));
  set_confirmation_input(slot, true);
  EXPECT_EQ(running.server->meeting_room.copy().lines.size(), 1u);
}

TEST(MeetingFeed, ClosingStatesCloseBothGatesAndLoadingKeepsThemOpen) {
  NearbySlot slot;
  slot.confirmations_open.store(true);
  NearbyRunning& running = share_in(slot);
  nearby_room_apply(slot, state("loading"));
  EXPECT_TRUE(slot.confirmations_open.load());
  EXPECT_TRUE(running.server->confirmations_open.load());
  nearby_room_apply(slot, state("failed"));
  EXPECT_FALSE(slot.confirmations_open.load());
  EXPECT_FALSE(running.server->confirmations_open.load());
}

TEST(MeetingFeed, TheRunningShareTakesTheEventsInOrder) {
  NearbySlot slot;
  NearbyRunning& running = share_in(slot);
  for (std::uint64_t id = 1; id <= 8; ++id) nearby_room_apply(slot, room_feed_line(id, "line " + std::to_string(id)));
  const MeetingRoom room = running.server->meeting_room.copy();
  EXPECT_EQ(room.revision, 8u);
  ASSERT_EQ(room.lines.size(), kRoomLines);
  EXPECT_EQ(room.lines.front(), (MeetingRoomLine{3, "line 3", "ko"}));
  EXPECT_EQ(room.lines.back(), (MeetingRoomLine{8, "line 8", "ko"}));
}

TEST(Remask, MasksBothRoomsKeptTextsInPlace) {
  NearbySlot slot;
  auto talk = std::make_shared<Talk>();
  NearbyRunning& running = share_in(slot, talk);
  running.server->meeting_room.with([](MeetingRoom& room) noexcept {
    (void)meeting_room_apply(room, room_event_read(room_feed_line(1, "call 010-1234-5678")));
  });
  nearby_room_apply(slot, room_feed_line(1, "mail me at someone@example.com"));
  nearby_room_remask(slot, &privacy::personal_mask);
  const MeetingRoom meeting = running.server->meeting_room.copy();
  EXPECT_EQ(meeting.lines[0].text, "call ••••");
  EXPECT_EQ(meeting.revision, 2u);
  const TalkRoom talk_room = talk->room.copy();
  EXPECT_EQ(talk_room.lines[0].target, "mail me at ••••");
  EXPECT_EQ(talk_room.revision, 2u);
  // Nothing left to mask: no revision moves.
  nearby_room_remask(slot, &privacy::personal_mask);
  EXPECT_EQ(running.server->meeting_room.copy().revision, 2u);
  EXPECT_EQ(talk->room.copy().revision, 2u);
}

TEST(TalkFeed, OffersANewLineToTheVoiceWhileItsListenerPolledWithinSixSeconds) {
  base::ManualClock clock;
  NearbySlot slot;
  auto talk = std::make_shared<Talk>();
  talk->voiced = {"ko"};
  talk->listeners.replace(listener_table({{"phone", TalkListener{clock.now(), "ko", true}}}));
  NearbyRunning& running = share_in(slot, talk, &clock);
  auto [voice, jobs] = base::unbounded_channel<DubJob>();
  running.voice = std::move(voice);

  clock.advance(5900ms);
  nearby_room_apply(slot, room_feed_line(1, "하나"));
  clock.advance(100ms);
  nearby_room_apply(slot, room_feed_line(2, "둘"));
  nearby_room_apply(slot, room_feed_line(3, "three", "en"));  // the source's own language: nothing to read

  auto job = jobs.try_recv();
  ASSERT_TRUE(job);
  EXPECT_EQ(*job, (DubJob{"하나", "ko", 1}));
  EXPECT_FALSE(jobs.try_recv());
  EXPECT_EQ(talk->room.copy().lines.size(), 3u);
  EXPECT_EQ(talk->room.copy().lines[1].added, clock.now());
}

TEST(TalkFeed, AnEndedVoiceDropsTheJobAndKeepsTheLine) {
  NearbySlot slot;
  auto talk = std::make_shared<Talk>();
  talk->voiced = {"ko"};
  base::ManualClock clock;
  talk->listeners.replace(listener_table({{"phone", TalkListener{clock.now(), "ko", true}}}));
  NearbyRunning& running = share_in(slot, talk, &clock);
  {
    auto [voice, jobs] = base::unbounded_channel<DubJob>();
    running.voice = std::move(voice);
  }
  nearby_room_apply(slot, room_feed_line(1, "하나"));
  running.voice.reset();
  nearby_room_apply(slot, room_feed_line(2, "둘"));
  EXPECT_EQ(talk->room.copy().lines.size(), 2u);
  EXPECT_EQ(talk->room.copy().revision, 2u);
}

}  // namespace
}  // namespace tavro::app::sharing
