#include "translate/requests/request_queue.h"

#include <map>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavro::translate {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

class Queue : public ::testing::Test {
 protected:
  ~Queue() override { join(); }

  // waiter: a request that queues up behind the holder, notes when it gets the model (or gives up) and gives
  // the model back at once.
  void waiter(const std::string& name, RequestKind kind, UserKind user, StopTest stop = {}) {
    const std::size_t before = queue.waiting();
    threads.emplace_back([=, this] {
      std::optional<QueueTurn> turn;
      if (kind == RequestKind::Plain) {
        turn.emplace(queue.take_turn(user));
      } else {
        turn = queue.take_turn_or_give_up(kind, user, stop);
      }
      std::lock_guard lock(mutex);
      if (!turn) {
        gave_up.push_back(name);
        return;
      }
      order.push_back(name);  // while it holds the model: the order of the grants
      counts[name] = turn->passed_over;
    });
    while (queue.waiting() == before) std::this_thread::yield();  // queued: its ticket is taken
  }

  void join() {
    for (std::thread& thread : threads) thread.join();
    threads.clear();
  }

  base::ManualClock clock;
  RequestQueue queue{clock};
  std::vector<std::thread> threads;
  std::mutex mutex;
  std::vector<std::string> order;    // who got the model, in turn
  std::vector<std::string> gave_up;  // who left without it
  std::map<std::string, PassedOver> counts;
};

TEST_F(Queue, PlainBeforeDraftBeforeStreamingThenSessionBeforeApplicationThenTicket) {
  QueueTurn holder = queue.take_turn(UserKind::Session);
  EXPECT_EQ(holder.passed_over, PassedOver{});
  waiter("draft s", RequestKind::Draft, UserKind::Session);
  waiter("plain a", RequestKind::Plain, UserKind::Application);
  waiter("stream s", RequestKind::Streaming, UserKind::Session);
  waiter("plain s", RequestKind::Plain, UserKind::Session);
  waiter("draft a", RequestKind::Draft, UserKind::Application);
  waiter("plain a2", RequestKind::Plain, UserKind::Application);
  holder.release();
  join();
  EXPECT_THAT(order, ElementsAre("plain s", "plain a", "plain a2", "draft s", "draft a", "stream s"));
  // Same user kind: plain, draft, streaming; then the other user kind. The holder counts first.
  EXPECT_EQ(counts["plain s"], (PassedOver{1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(counts["plain a"], (PassedOver{0, 0, 0, 2, 0, 0}));
  EXPECT_EQ(counts["stream s"], (PassedOver{2, 1, 0, 2, 1, 0}));

  EXPECT_FALSE(queue.busy());
  QueueTurn next = queue.take_turn(UserKind::Application);  // idle: at once, nothing passed over
  EXPECT_EQ(next.passed_over, PassedOver{});
  EXPECT_EQ(next.granted_at, next.asked_at);
}

TEST_F(Queue, ADraftThatGivesUpWhileWaitingLeavesWithoutTheModel) {
  QueueTurn holder = queue.take_turn(UserKind::Session);
  std::atomic<bool> stop{false};
  waiter("draft", RequestKind::Draft, UserKind::Session, [&] { return stop.load(); });
  clock.await_waiters(1);
  stop = true;
  clock.advance(RequestQueue::kGiveUpPoll);  // its next look
  join();
  EXPECT_THAT(gave_up, ElementsAre("draft"));
  EXPECT_FALSE(queue.has_waiters());
  holder.release();
  EXPECT_FALSE(queue.busy());
  EXPECT_FALSE(queue.take_turn_or_give_up(RequestKind::Draft, UserKind::Session, [] { return true; }));
  EXPECT_FALSE(queue.busy()) << "a request that gives up at once never holds the model";
}

TEST_F(Queue, AModelHandedToADraftThatGivesUpGoesStraightToTheNextWaiter) {
  QueueTurn holder = queue.take_turn(UserKind::Session);
  std::atomic<bool> stop{false};
  waiter("draft", RequestKind::Draft, UserKind::Session, [&] { return stop.load(); });
  waiter("stream", RequestKind::Streaming, UserKind::Session);
  clock.await_waiters(2);
  stop = true;  // asked again only once the model is handed to it
  holder.release();
  join();
  EXPECT_THAT(gave_up, ElementsAre("draft"));
  EXPECT_THAT(order, ElementsAre("stream"));
  EXPECT_EQ(counts["stream"], (PassedOver{1, 1, 0, 0, 0, 0}));
  EXPECT_FALSE(queue.busy());
}

TEST_F(Queue, StopTestsMayLookAtTheQueue) {
  QueueTurn holder = queue.take_turn(UserKind::Session);
  waiter("draft", RequestKind::Draft, UserKind::Session, [&] { return queue.plain_waiting(); });
  waiter("plain", RequestKind::Plain, UserKind::Session);
  clock.await_waiters(1);
  clock.advance(RequestQueue::kGiveUpPoll);
  while (queue.waiting() != 1) std::this_thread::yield();
  holder.release();
  join();
  EXPECT_THAT(gave_up, ElementsAre("draft"));
  EXPECT_THAT(order, ElementsAre("plain"));
}

}  // namespace
}  // namespace tavro::translate
