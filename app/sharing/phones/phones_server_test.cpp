#include "sharing/phones/phones_server.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "sharing/testing/phones_testing.h"

namespace tavro::app::sharing {
namespace {

using namespace std::chrono_literals;
using testing::join_phone;
using testing::phones_running_in;

// Gate: a flag one thread sets and another waits for, bounded far beyond a busy machine's delays.
class Gate {
 public:
  void open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }
  bool wait() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 60s, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

// A running server with a phone on the floor, queued events and audio for the engine.
class PhonesStop : public ::testing::Test {
 protected:
  PhonesStop() : running(phones_running_in(slot, {"en", "ko"})), server(running.server) {
    join_phone(*server, "Ana", "ko");
    server->floor.with([](PhonesFloor& floor) noexcept {
      const std::vector<float> samples(400, 0.1f);
      (void)floor_push_turn(floor, 1, samples, false, base::SteadyTime{});
    });
    server->events.push({{"kind", "line"}});
    server->events.push({{"kind", "line"}});
    const std::vector<float> samples(160, 0.1f);
    EXPECT_TRUE(engine::phone_audio_push(*server->hub, 1, samples));
  }

  // add_thread: a thread of the server, joined by the stop.
  void add_thread(std::function<void()> body) {
    auto thread = base::spawn_thread({.name = "tavro-phones-test"}, std::move(body));
    ASSERT_TRUE(thread);
    running.threads.push_back(std::move(*thread));
  }

  PhonesSlot slot;
  PhonesRunning& running;
  std::shared_ptr<PhonesServer> server;
};

TEST_F(PhonesStop, TheFirstStopEmptiesEverythingTheSecondFindsNothing) {
  const std::shared_ptr<net::ServeStop> stop = running.stop;
  EXPECT_TRUE(phones_server_stop(slot));
  EXPECT_EQ(slot.running.copy(), nullptr);
  EXPECT_FALSE(server->open.load());
  EXPECT_TRUE(stop->raised());
  server->events.read([](const PhoneEventList& kept, std::uint64_t last) noexcept {
    EXPECT_TRUE(kept.empty());
    EXPECT_EQ(last, 0u);
  });
  const PhonesRoom room = server->room.copy();
  EXPECT_TRUE(room.phones.empty());
  EXPECT_EQ(room.languages, (std::pair<std::string, std::string>{"en", "ko"}));
  EXPECT_EQ(room.next_number, 1u);
  EXPECT_TRUE(server->floor.copy().turns.empty());
  EXPECT_EQ(server->hub->waiting(), 0u);

  // The second stop changes nothing, not even what a late connection left in the old server.
  join_phone(*server, "Late", "en");
  EXPECT_FALSE(phones_server_stop(slot));
  EXPECT_EQ(server->room.copy().phones.size(), 1u);
}

// The stop's order, seen from a thread of the server that the stop joins: the slot is already empty, the
// server closed and a waiting event poll answered, while the records are still as they were.
TEST_F(PhonesStop, AWaitingPollIsAnsweredBeforeTheJoinsAndTheRecordsResetAfterThem) {
  base::ManualClock clock;  // never advanced: only the stop can end the poll's wait
  Gate answered;
  std::atomic<std::uint64_t> poll_saw{99};
  std::thread poll([&] {
    poll_saw = server->events.wait_past(2, clock.now() + 1h, clock, server->open);
    answered.open();
  });
  clock.await_waiters(1);

  struct Seen {
    bool answered = false, slot_empty = false, closed = false, room_kept = false, audio_kept = false;
  } seen;
  add_thread([&] {
    seen.answered = answered.wait();
    seen.slot_empty = slot.running.copy() == nullptr;
    seen.closed = !server->open.load();
    seen.room_kept = server->room.copy().phones.size() == 1;
    seen.audio_kept = server->hub->waiting() == 160;
  });

  EXPECT_TRUE(phones_server_stop(slot));
  poll.join();
  EXPECT_TRUE(seen.answered);
  EXPECT_TRUE(seen.slot_empty);
  EXPECT_TRUE(seen.closed);
  EXPECT_TRUE(seen.room_kept);
  EXPECT_TRUE(seen.audio_kept);
  EXPECT_EQ(poll_saw.load(), 0u);  // the emptied queue's count
  EXPECT_TRUE(server->room.copy().phones.empty());
}

TEST(PhonesCounters, EachStartTakesTheNextNumber) {
  const std::uint64_t before = phones_session_current();
  EXPECT_EQ(phones_session_next(), before + 1);
  EXPECT_EQ(phones_session_current(), before + 1);
  const std::uint64_t generation = phones_generation_next();
  EXPECT_EQ(phones_generation_next(), generation + 1);
}

TEST(PhonesFloorTables, EachFloorHashesWithAKeyOfItsOwn) {
  const PhonesFloor a = server_tables_new();
  const PhonesFloor b = server_tables_new();
  EXPECT_NE(a.levels.hash_function().key, b.levels.hash_function().key);
  EXPECT_EQ(a.levels.hash_function().key, a.holders.hash_function().key);
  EXPECT_NE(a.levels.hash_function()(7), b.levels.hash_function()(7));
}

}  // namespace
}  // namespace tavro::app::sharing
