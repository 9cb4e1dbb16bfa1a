/*
 * Exercises bounded, unbounded and zero-capacity channels through their sender and receiver
 * handles: message order, closing, failed sends, blocking and deadlines. Where a test needs a
 * blocked peer, it starts one with std::async, waits until the channel or the ManualClock reports
 * it as waiting, and only then takes the next step, so the outcome does not hang on thread timing.
 * Closing is driven by the handles alone: a channel counts as closed once the last handle of the
 * other side is reset, overwritten or destroyed, which makes the order of resets matter. The
 * parameterized test at the end mixes these calls under load.
 */
#include "base/channel.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/clock.h"

namespace tavro::base {
namespace {

using namespace std::chrono_literals;
using Box = std::unique_ptr<int>;

// Waits for another thread to reach a state it cannot leave on its own (blocked in the channel).
template <class F>
void wait_for_state(F&& reached) {
  while (!reached()) std::this_thread::yield();
}

TEST(ChannelTest, QueuesInOrderAndDrainsBeforeClosed) {
  auto [tx, rx] = bounded_channel<Box>(4);
  // Three messages fit into capacity 4, so these blocking sends return although nobody receives
  // yet.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(tx.send(std::make_unique<int>(i)));
  EXPECT_EQ(rx.size(), 3u);
  tx.reset();
  for (int i = 0; i < 3; ++i) {
    auto box = rx.try_recv();
    ASSERT_TRUE(box);
    EXPECT_EQ(**box, i);
  }
  EXPECT_EQ(rx.try_recv().error(), RecvError::Closed);
  EXPECT_EQ(rx.recv(), std::nullopt);
  // The hour must not be waited out: a closed and drained channel has to answer at once.
  EXPECT_EQ(rx.recv_for(1h).error(), RecvError::Closed);
}

TEST(ChannelTest, TryRecvIsEmptyUntilSomethingIsSent) {
  auto [tx, rx] = unbounded_channel<int>();
  // The sender is still alive, so the answer is Empty and not Closed.
  EXPECT_EQ(rx.try_recv().error(), RecvError::Empty);
  ASSERT_TRUE(tx.try_send(7));
  EXPECT_EQ(rx.try_recv(), 7);
}

// Every way a send can fail hands the very same message back.
TEST(ChannelTest, FailedSendsHandTheMessageBack) {
  struct Case {
    const char* name;
    std::size_t capacity;
    bool fill;  // queue one message first
    bool drop_receiver;
    bool blocking;     // send instead of try_send
    SendError reason;  // for try_send
  };
  // A fill row needs capacity of at least 1, or the filling try_send itself fails. The rows that
  // are both filled and closed pin down that Closed wins over Full. A blocking row needs
  // drop_receiver, since nothing here would ever take a message and release the sender.
  const Case cases[] = {
      {"try_send on a full channel", 1, true, false, false, SendError::Full},
      {"try_send on a rendezvous without a receiver", 0, false, false, false, SendError::Full},
      {"try_send on a closed channel", 1, false, true, false, SendError::Closed},
      {"try_send on a closed rendezvous", 0, false, true, false, SendError::Closed},
      {"try_send on a closed full channel", 1, true, true, false, SendError::Closed},
      {"send on a closed channel", 1, false, true, true, SendError::Closed},
      {"send on a closed full channel", 1, true, true, true, SendError::Closed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [tx, rx] = bounded_channel<Box>(c.capacity);
    if (c.fill) {
      ASSERT_TRUE(tx.try_send(std::make_unique<int>(0)));
    }
    // Dropping the receiver must follow the filling, because a closed channel would refuse that
    // first message.
    if (c.drop_receiver) rx.reset();
    EXPECT_EQ(tx.is_closed(), c.drop_receiver);
    auto box = std::make_unique<int>(42);
    // Taken before the move empties the box. Equal addresses later prove that the same object came
    // back, not a replacement.
    int* const address = box.get();
    if (c.blocking) {
      auto sent = tx.send(std::move(box));
      ASSERT_FALSE(sent);
      EXPECT_EQ(sent.error().get(), address);
    } else {
      auto sent = tx.try_send(std::move(box));
      ASSERT_FALSE(sent);
      EXPECT_EQ(sent.error().reason, c.reason);
      EXPECT_EQ(sent.error().message.get(), address);
    }
  }
}

TEST(ChannelTest, BlockedSenderGetsItsMessageBackWhenTheReceiversGo) {
  // The two ways to block: capacity 0 has no receiver taking the message, capacity 1 has its only
  // slot filled below.
  for (std::size_t capacity : {0u, 1u}) {
    SCOPED_TRACE(capacity);
    auto [tx, rx] = bounded_channel<Box>(capacity);
    if (capacity > 0) {
      ASSERT_TRUE(tx.try_send(std::make_unique<int>(0)));
    }
    auto box = std::make_unique<int>(1);
    int* const address = box.get();
    // The thread uses tx by reference. The future is declared after the handles, so its
    // destructor, which waits for the thread, runs before they go.
    auto sent =
        std::async(std::launch::async, [&tx = tx, box = std::move(box)]() mutable { return tx.send(std::move(box)); });
    wait_for_state([&rx = rx] { return rx.waiting_senders() == 1; });
    // Copied before the reset, so the receivers go from two to one and then to none, and only the
    // last step may release the sender.
    auto copy = rx;
    rx.reset();
    EXPECT_EQ(copy.waiting_senders(), 1u) << "one receiver is left, the sender waits on";
    copy.reset();
    auto result = sent.get();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().get(), address);
  }
}

TEST(ChannelTest, BlockedReceiverDrainsThenSeesTheLastSenderGo) {
  auto [tx, rx] = unbounded_channel<int>();
  // The loop ends only when recv returns nullopt, so the future becomes ready only after the close
  // has been seen.
  auto received = std::async(std::launch::async, [&rx = rx] {
    std::vector<int> got;
    while (auto n = rx.recv()) got.push_back(*n);
    return got;
  });
  ASSERT_TRUE(tx.send(1));
  wait_for_state([&tx = tx] { return tx.waiting_receivers() == 1; });  // took 1, blocked again
  auto copy = tx;
  ASSERT_TRUE(copy.send(2));
  ASSERT_TRUE(copy.send(3));
  tx.reset();
  copy.reset();  // 2 and 3 may still be queued: the receiver takes them before it sees the close
  EXPECT_THAT(received.get(), testing::ElementsAre(1, 2, 3));
}

TEST(ChannelTest, BlockedTimedReceiverSeesClosed) {
  ManualClock clock;
  auto [tx, rx] = bounded_channel<int>(1);
  auto received = std::async(std::launch::async, [&rx = rx, &clock] { return rx.recv_for(1s, clock); });
  // Closing before the receiver blocks would test the already closed path instead. The clock is
  // never advanced, so a timeout cannot be what ends the wait.
  clock.await_waiters(1);
  tx.reset();
  EXPECT_EQ(received.get().error(), RecvError::Closed);
}

TEST(ChannelTest, RendezvousSenderBlocksUntilTheMessageIsTaken) {
  auto [tx, rx] = bounded_channel<Box>(0);
  auto box = std::make_unique<int>(5);
  int* const address = box.get();
  auto sent = std::async(std::launch::async,
                         [&tx = tx, box = std::move(box)]() mutable { return tx.send(std::move(box)).has_value(); });
  wait_for_state([&rx = rx] { return rx.waiting_senders() == 1; });
  // A zero wait only polls the future; timeout means that send has not returned yet.
  EXPECT_EQ(sent.wait_for(0s), std::future_status::timeout);
  EXPECT_EQ(rx.size(), 0u) << "a rendezvous queues nothing";
  // Another sender cannot slip in front, and try_send finds no receiver waiting.
  auto other = tx;
  EXPECT_EQ(other.try_send(std::make_unique<int>(6)).error().reason, SendError::Full);

  auto got = rx.try_recv();  // a blocked sender counts as ready for try_recv
  ASSERT_TRUE(got);
  EXPECT_EQ(got->get(), address);
  EXPECT_TRUE(sent.get());
  // Empty also shows that the refused 6 left nothing behind, and that the living senders keep the
  // channel open.
  EXPECT_EQ(rx.try_recv().error(), RecvError::Empty);
}

TEST(ChannelTest, RendezvousTrySendReachesAWaitingReceiver) {
  auto [tx, rx] = bounded_channel<int>(0);
  auto received = std::async(std::launch::async, [&rx = rx] { return rx.recv(); });
  // Without this wait try_send could run before the receiver is there and report Full.
  wait_for_state([&tx = tx] { return tx.waiting_receivers() == 1; });
  ASSERT_TRUE(tx.try_send(8));
  EXPECT_EQ(tx.try_send(9).error().reason, SendError::Full) << "the one waiting receiver is served";
  EXPECT_EQ(received.get(), 8);
}

TEST(ChannelTest, FullChannelReleasesBlockedSendersInOrder) {
  auto [tx, rx] = bounded_channel<int>(1);
  ASSERT_TRUE(tx.send(0));
  auto first = std::async(std::launch::async, [tx = tx]() mutable { return tx.send(1).has_value(); });
  // Waiting between the two starts fixes the line: 1 is blocked before 2 is even sent.
  wait_for_state([&rx = rx] { return rx.waiting_senders() == 1; });
  auto second = std::async(std::launch::async, [tx = tx]() mutable { return tx.send(2).has_value(); });
  wait_for_state([&rx = rx] { return rx.waiting_senders() == 2; });
  EXPECT_EQ(tx.try_send(3).error().reason, SendError::Full) << "try_send does not jump the line";
  // Taking 0 frees the single slot; the receives that follow must then yield 1 and 2, in the order
  // their senders blocked.
  EXPECT_EQ(rx.recv(), 0);
  EXPECT_EQ(rx.recv(), 1);
  EXPECT_EQ(rx.recv(), 2);
  EXPECT_TRUE(first.get());
  EXPECT_TRUE(second.get());
}

TEST(ChannelTest, RecvForTimesOutExactlyAtTheDeadline) {
  ManualClock clock;
  auto [tx, rx] = bounded_channel<int>(1);
  auto received = std::async(std::launch::async, [&rx = rx, &clock] { return rx.recv_for(10ms, clock); });
  clock.await_waiters(1);
  clock.advance(9ms);
  clock.await_waiters(1);  // it saw 9 ms pass and blocked again
  EXPECT_EQ(received.wait_for(0s), std::future_status::timeout);
  // 9 ms + 1 ms lands exactly on the 10 ms deadline, so reaching it must count as expired, without
  // going past it.
  clock.advance(1ms);
  EXPECT_EQ(received.get().error(), RecvError::Timeout);
  EXPECT_EQ(clock.waiters(), 0u);
  EXPECT_FALSE(tx.is_closed());
}

TEST(ChannelTest, RecvUntilTakesAMessageBeforeTheDeadline) {
  ManualClock clock;
  auto [tx, rx] = bounded_channel<int>(1);
  // An absolute point, computed once. After the 1 s advance below it lies 990 ms in the past.
  const SteadyTime deadline = clock.now() + 10ms;
  auto received =
      std::async(std::launch::async, [&rx = rx, &clock, deadline] { return rx.recv_until(deadline, clock); });
  clock.await_waiters(1);
  ASSERT_TRUE(tx.send(4));
  EXPECT_EQ(received.get(), 4);
  EXPECT_EQ(clock.waiters(), 0u);

  // Past the deadline a queued message still comes; with nothing queued the answer is Timeout at once.
  ASSERT_TRUE(tx.send(5));
  clock.advance(1s);
  EXPECT_EQ(rx.recv_until(deadline, clock), 5);
  EXPECT_EQ(rx.recv_until(deadline, clock).error(), RecvError::Timeout);
  EXPECT_EQ(rx.recv_for(0s, clock).error(), RecvError::Timeout);
}

TEST(ChannelTest, HandlesCountAsSendersAndReceivers) {
  auto [tx, rx] = unbounded_channel<int>();
  // A move adds no sender, a copy does: one sender after this line, two after the copy, one again
  // after moved.reset().
  Sender<int> moved = std::move(tx);
  Sender<int> copy = moved;
  moved.reset();
  EXPECT_EQ(rx.try_recv().error(), RecvError::Empty) << "the copy still sends";
  Sender<int> assigned;
  assigned = copy;
  copy = Sender<int>();  // assigning over a handle lets its channel go
  ASSERT_TRUE(assigned.send(1));
  assigned.reset();
  EXPECT_EQ(rx.recv(), 1);
  EXPECT_EQ(rx.try_recv().error(), RecvError::Closed);

  auto [tx2, rx2] = unbounded_channel<int>();
  Receiver<int> other = rx2;
  rx2.reset();
  EXPECT_FALSE(tx2.is_closed());
  other = Receiver<int>();
  EXPECT_TRUE(tx2.is_closed());
  // A default-constructed handle belongs to no channel and acts as closed, so recv returns at once
  // instead of blocking.
  EXPECT_EQ(Sender<int>().try_send(1).error().reason, SendError::Closed);
  EXPECT_EQ(Receiver<int>().recv(), std::nullopt);
}

// Several producers and consumers, mixing blocking and non-blocking calls: every message arrives exactly
// once, and each consumer sees each producer's messages in the order they were sent.
class ManyToManyTest : public testing::TestWithParam<std::size_t> {};

TEST_P(ManyToManyTest, DeliversEveryMessageExactlyOnce) {
  constexpr int kProducers = 4;
  constexpr int kConsumers = 4;
  constexpr int kPerProducer = 1000;
  // The largest size_t is no real capacity here but the mark that selects the unbounded channel.
  auto [tx, rx] = GetParam() == std::numeric_limits<std::size_t>::max() ? unbounded_channel<Box>()
                                                                        : bounded_channel<Box>(GetParam());
  std::vector<std::future<void>> producers;
  for (int p = 0; p < kProducers; ++p) {
    // Each producer owns a copy of the sender, so the channel closes only after the last producer
    // is done.
    producers.push_back(std::async(std::launch::async, [tx = tx, p]() mutable {
      for (int i = 0; i < kPerProducer; ++i) {
        // The value encodes its origin: with 1000 messages each, message 5 of producer 2 is 2005.
        auto box = std::make_unique<int>(p * kPerProducer + i);
        if (i % 2 == 0) {
          auto sent = tx.try_send(std::move(box));
          if (sent) continue;
          // Closed cannot occur here, as the consumers keep their receivers until all senders are
          // gone. The refused box is taken back and sent again below, blocking, so nothing is
          // lost.
          ASSERT_EQ(sent.error().reason, SendError::Full);
          box = std::move(sent.error().message);
        }
        ASSERT_TRUE(tx.send(std::move(box)));
      }
    }));
  }
  // The test's own sender must go too, or the consumers would never see the close and c.get()
  // would hang.
  tx.reset();
  std::vector<std::future<std::vector<int>>> consumers;
  for (int c = 0; c < kConsumers; ++c) {
    consumers.push_back(std::async(std::launch::async, [rx = rx, c]() mutable {
      std::vector<int> got;
      for (;;) {
        if (c % 2 == 0) {
          auto box = rx.recv();
          if (!box) break;
          got.push_back(**box);
        } else {
          auto box = rx.recv_for(1h);
          if (!box) break;
          got.push_back(**box);
        }
      }
      return got;
    }));
  }
  rx.reset();
  for (auto& p : producers) p.get();
  std::vector<int> all;
  for (auto& c : consumers) {
    std::vector<int> got = c.get();
    for (int p = 0; p < kProducers; ++p) {
      std::vector<int> mine;
      // Integer division recovers the producer: 2005 / 1000 is 2. The filter keeps the order in
      // which this consumer received the messages.
      std::copy_if(got.begin(), got.end(), std::back_inserter(mine), [p](int n) { return n / kPerProducer == p; });
      EXPECT_TRUE(std::is_sorted(mine.begin(), mine.end())) << "producer " << p;
    }
    all.insert(all.end(), got.begin(), got.end());
  }
  // The consumers split the messages in no fixed way, so only the sorted union can be compared. It
  // must be 0 to 3999; a lost or doubled message breaks the equality.
  std::sort(all.begin(), all.end());
  std::vector<int> expected(kProducers * kPerProducer);
  for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int>(i);
  EXPECT_EQ(all, expected);
}

INSTANTIATE_TEST_SUITE_P(Capacities, ManyToManyTest, testing::Values(0, 1, 16, std::numeric_limits<std::size_t>::max()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                           // Gives readable test names such as capacity16, and spares the
                           // unbounded case a huge number.
                           return info.param == std::numeric_limits<std::size_t>::max()
                                      ? std::string("unbounded")
                                      : "capacity" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace tavro::base
