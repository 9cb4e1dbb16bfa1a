#include "sharing/phones/phones_feed.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "sharing/phones/phones_server.h"
#include "sharing/phones/phones_state.h"
#include "sharing/testing/phones_testing.h"

namespace tavro::app::sharing {
namespace {

using nlohmann::json;
using testing::join_phone;
using testing::phones_running_in;

json phones_feed_line(std::uint64_t id, std::string source, json speaker = nullptr) {
  json event = {{"kind", "line"},
                {"id", id},
                {"source", std::move(source)},
                {"target", "번역"},
                {"lang", {{"source", "en"}, {"target", "ko"}}}};
  if (!speaker.is_null()) event["speaker"] = std::move(speaker);
  return event;
}

std::vector<PhoneEvent> queued(const PhonesServer& server) {
  return server.events.read([](const PhoneEventList& kept, std::uint64_t) noexcept {
    return std::vector<PhoneEvent>(kept.begin(), kept.end());
  });
}

class PhonesFeed : public ::testing::Test {
 protected:
  PhonesFeed() : server(*phones_running_in(slot, {"en", "ko"}).server) {}
  PhonesSlot slot;
  PhonesServer& server;
};

TEST_F(PhonesFeed, MaskingOnMasksTheRoomAndTheQueueButNotTheCallersPayload) {
  join_phone(server, "Ana", "ko");
  json payload = phones_feed_line(1, "call 010-1234-5678", 1);
  phones_room_apply(slot, payload, true);

  EXPECT_EQ(payload["source"], "call 010-1234-5678");
  EXPECT_EQ(payload["device"], "Ana");
  const std::vector<PhoneEvent> events = queued(server);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].number, 1u);
  EXPECT_EQ(events[0].payload["source"], "call ••••");
  EXPECT_EQ(events[0].payload["device"], "Ana");
  EXPECT_EQ(server.room.copy().lines.back().source, "call ••••");

  // Masking off: the copies keep the texts, and the queued copy is not the caller's object.
  json plain = phones_feed_line(2, "call 010-1234-5678");
  phones_room_apply(slot, plain, false);
  plain["source"] = "changed after";
  EXPECT_EQ(queued(server).back().payload["source"], "call 010-1234-5678");
  EXPECT_EQ(server.room.copy().lines.back().source, "call 010-1234-5678");
}

TEST_F(PhonesFeed, TheSpeakingPhoneIsNamedWhenItIsInTheRoom) {
  join_phone(server, "Ana", "ko");
  join_phone(server, "Bo", "en");
  join_phone(server, "Kim", "ko");  // phone 3
  struct Case {
    std::string name;
    json speaker;
    json device;  // null: none added
  };
  const std::vector<Case> cases = {
      {"phone 3 by its name", 3, "Kim"},
      {"a signed 3 is 3 too", json(std::int64_t{3}), "Kim"},
      {"no phone 4", 4, nullptr},
      {"beyond 32 bits is not looked up, not cut to 3", (std::uint64_t{1} << 32) + 3, nullptr},
      {"a negative number", -1, nullptr},
      {"a text", "3", nullptr},
      {"a fraction", 3.0, nullptr},
      {"a boolean", true, nullptr},
  };
  std::uint64_t id = 0;
  for (const Case& c : cases) {
    json payload = phones_feed_line(++id, "hi", c.speaker);
    phones_room_apply(slot, payload, false);
    EXPECT_EQ(payload.contains("device") ? payload["device"] : json(nullptr), c.device) << c.name;
    const json copy = queued(server).back().payload;
    EXPECT_EQ(copy.contains("device") ? copy["device"] : json(nullptr), c.device) << c.name;
  }
}

TEST_F(PhonesFeed, APhoneWithoutANameIsNamedByTheTemplate) {
  join_phone(server, "Ana", "ko");
  join_phone(server, "Bo", "en");
  join_phone(server, "", "ko");
  json payload = phones_feed_line(1, "hi", 3);
  phones_room_apply(slot, payload, true);
  EXPECT_EQ(payload["device"], "Phone 3");
}

TEST_F(PhonesFeed, AStateReachesTheRoomButIsNotQueued) {
  json partial = {{"kind", "partial"}, {"id", 1}, {"source", "hel"}};
  phones_room_apply(slot, partial, false);
  ASSERT_TRUE(server.room.copy().partial);
  json state = {{"kind", "state"}, {"state", "paused"}};
  phones_room_apply(slot, state, false);
  EXPECT_FALSE(server.room.copy().partial) << "the state dropped the partial";
  const std::uint64_t last = server.events.read([](const PhoneEventList&, std::uint64_t n) noexcept { return n; });
  EXPECT_EQ(last, 1u);
  EXPECT_EQ(queued(server).size(), 1u);
}

TEST_F(PhonesFeed, TheFiveCaptionKindsAreQueuedAndThe257thDropsTheFirst) {
  for (std::uint64_t id = 1; id <= 257; ++id) {
    json payload = phones_feed_line(id, "line " + std::to_string(id));
    phones_room_apply(slot, payload, false);
  }
  std::vector<PhoneEvent> events = queued(server);
  ASSERT_EQ(events.size(), kPhoneEventsKept);
  EXPECT_EQ(events.front().number, 2u);
  EXPECT_EQ(events.front().payload["id"], 2);
  EXPECT_EQ(events.back().number, 257u);

  for (const std::string kind : {"also", "draft", "partial", "discard", "notice", "notes", "heard"}) {
    json payload = {{"kind", kind}, {"id", 300}};
    phones_room_apply(slot, payload, false);
  }
  events = queued(server);
  EXPECT_EQ(events.back().number, 261u) << "also, draft, partial and discard only";
  EXPECT_EQ(events.back().payload["kind"], "discard");
}

TEST(PhonesFeedStopped, WithoutAServerNothingChanges) {
  PhonesSlot slot;
  std::shared_ptr<PhonesServer> server = phones_running_in(slot, {"en", "ko"}).server;
  join_phone(*server, "Ana", "ko");
  ASSERT_TRUE(phones_server_stop(slot));
  join_phone(*server, "Ana", "ko");  // the old record, as a late connection may leave it
  json payload = phones_feed_line(1, "hi", 1);
  const json before = payload;
  phones_room_apply(slot, payload, true);
  EXPECT_EQ(payload, before);
  EXPECT_TRUE(queued(*server).empty());
  EXPECT_TRUE(server->room.copy().lines.empty());
}

// The engine host's feed, a phones card asking for the roster, an event poll and a stop, all at once: each
// sees the server whole or not at all.
TEST(PhonesFeedRace, TheFeedTheRosterAPollAndAStop) {
  PhonesSlot slot;
  std::shared_ptr<PhonesServer> server = phones_running_in(slot, {"en", "ko"}).server;
  join_phone(*server, "Ana", "ko");
  std::atomic<bool> done{false};
  std::thread feed([&] {
    for (std::uint64_t id = 1; !done.load(); ++id) {
      json payload = phones_feed_line(id, "line", 1);
      phones_room_apply(slot, payload, false);
    }
  });
  std::thread card([&] {
    while (!done.load()) {
      if (const auto info = phones_join_info(slot)) {
        EXPECT_LE(info->phones.size(), 1u);
      }
      (void)phones_list(slot);
    }
  });
  std::thread poll([&] {
    std::uint64_t after = 0;
    base::Clock& clock = base::system_clock();
    while (server->open.load())
      after = server->events.wait_past(after, clock.now() + std::chrono::hours(1), clock, server->open);
  });
  // Let the feed run until events flow, then stop under it.
  while (server->events.read([](const PhoneEventList&, std::uint64_t n) noexcept { return n; }) < 50) {
    std::this_thread::yield();
  }
  EXPECT_TRUE(phones_server_stop(slot));
  poll.join();
  done.store(true);
  feed.join();
  card.join();
  EXPECT_TRUE(queued(*server).empty()) << "nothing queued after the stop";
  EXPECT_TRUE(server->room.copy().lines.empty());
}

}  // namespace
}  // namespace tavro::app::sharing
