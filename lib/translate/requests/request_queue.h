// The request queue of one engine: the model serves one request at a time, and the queue decides who is next.
//
// A request takes a turn before it goes to the model and gives it back afterwards. When the model is busy the
// request waits; whoever gives a turn back hands the model to the waiter that comes first by (request kind,
// user kind, ticket): a final translation (plain) before a draft before a streaming request, the live
// session's threads (user kind 0) before the application's own features (1), then by arrival. Drafts and
// streaming requests may give up while they wait. Each turn counts whom its request waited behind.
//
//   RequestQueue& queue = engine.queue();
//   QueueTurn turn = queue.take_turn(UserKind::Session);              // plain: waits as long as it takes
//   auto answer = server_chat(*server, messages, 300);
//   turn.release();                                                   // or let the turn go
//
//   auto draft = queue.take_turn_or_give_up(RequestKind::Draft, UserKind::Session, [&] { return line_done(); });
//   if (!draft) return gave_way();
//
// Any thread. The queue's lock is never held while a request runs or while a stop test is asked.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "base/clock.h"
#include "translate/model.h"

namespace tavro::translate {

// RequestKind: what a request is, in the queue's order.
enum class RequestKind : std::uint8_t {
  Plain = 0,      // chat, chat_to_sink, chat_streaming_plain
  Draft = 1,      // draft_chat
  Streaming = 2,  // chat_streaming
};

// UserKind: who asks, in the queue's order.
enum class UserKind : std::uint8_t {
  Session = 0,      // the live engine's session threads
  Application = 1,  // the application's own features (settings, assist)
};

// PassedOver: how many requests were served before this one while it waited (the first, when it came to a
// busy model, counts the holder), saturating at 65,535: for plain, draft and streaming requests of the same
// user kind, then the same three of the other user kind (passed_over_index).
using PassedOver = std::array<std::uint16_t, 6>;

// passed_over_index: the counter of `kind` for the same user kind (0-2) or the other one (3-5).
constexpr std::size_t passed_over_index(RequestKind kind, bool same_user) {
  return static_cast<std::size_t>(kind) + (same_user ? 0 : 3);
}

class RequestQueue;

// QueueTurn: the model, held by one request until release() or the turn's end. Movable, not copyable.
class QueueTurn {
 public:
  QueueTurn(QueueTurn&& other) noexcept;
  QueueTurn& operator=(QueueTurn&& other) noexcept;
  QueueTurn(const QueueTurn&) = delete;
  QueueTurn& operator=(const QueueTurn&) = delete;
  ~QueueTurn() { release(); }

  // release: gives the model to the next waiter (or leaves the queue idle); once.
  void release();

  base::SteadyTime asked_at{};    // when the request asked for its turn
  base::SteadyTime granted_at{};  // when it got the model
  PassedOver passed_over{};       // all 0 when it got the model at once

 private:
  friend class RequestQueue;
  QueueTurn(RequestQueue* queue, base::SteadyTime asked, base::SteadyTime granted, PassedOver counts)
      : asked_at(asked), granted_at(granted), passed_over(counts), queue_(queue) {}

  RequestQueue* queue_ = nullptr;
};

class RequestQueue {
 public:
  // How often a waiter that may give up asks its stop test.
  static constexpr std::chrono::milliseconds kGiveUpPoll{100};

  // RequestQueue: an idle queue; `clock` (which must outlive it) stamps the turns and times the waits.
  explicit RequestQueue(base::Clock& clock = base::system_clock());
  RequestQueue(const RequestQueue&) = delete;
  RequestQueue& operator=(const RequestQueue&) = delete;

  // take_turn: a plain turn for `user`: at once when the model is free, else when the model is handed to it,
  // waiting without a limit. The queue must outlive the turn.
  QueueTurn take_turn(UserKind user);

  // take_turn_or_give_up: a turn of `kind` for `user`, as take_turn, except that `stop` (may be empty) is
  // asked before and then every kGiveUpPoll while it waits. nullopt when `stop` answered true: the request
  // left the queue, and a model handed to it just then went on to the next waiter.
  std::optional<QueueTurn> take_turn_or_give_up(RequestKind kind, UserKind user, const StopTest& stop);

  // has_waiters: whether any request waits for a turn now.
  bool has_waiters() const;
  // waiting: how many requests wait for a turn now.
  std::size_t waiting() const;
  // plain_waiting: whether a plain request waits for a turn now.
  bool plain_waiting() const;
  // busy: whether a request holds the model or it is being handed to one.
  bool busy() const;

 private:
  friend class QueueTurn;

  struct Waiter {
    std::uint64_t ticket = 0;
    RequestKind kind = RequestKind::Plain;
    UserKind user = UserKind::Session;
    PassedOver passed_over{};
  };

  // take_locked: the model is free: hold it. Requires mutex_.
  void take_locked(RequestKind kind, UserKind user);
  // push_locked: queues a waiter and returns its ticket. Requires mutex_.
  std::uint64_t push_locked(RequestKind kind, UserKind user);
  // handed_to_locked: whether the model was handed to `ticket`. Requires mutex_.
  bool handed_to_locked(std::uint64_t ticket) const { return handed_ && handed_ticket_ == ticket; }
  // accept_locked: the waiter `ticket` takes the model handed to it; its counters. Requires mutex_.
  PassedOver accept_locked();
  // release_locked: the holder gives the model back. Requires mutex_.
  void release_locked();
  void release();

  base::Clock& clock_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool busy_ = false;
  RequestKind holder_kind_ = RequestKind::Plain;
  std::optional<UserKind> holder_user_;  // none: nobody holds the model
  std::vector<Waiter> waiters_;
  std::uint64_t next_ticket_ = 0;
  bool handed_ = false;
  std::uint64_t handed_ticket_ = 0;
  PassedOver handed_counts_{};
};

}  // namespace tavro::translate
