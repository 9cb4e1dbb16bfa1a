// Typed channels between threads.
//
// Long-lived workers are fed through channels: a channel carries messages of one type from any number of
// `Sender`s to any number of `Receiver`s (each message reaches exactly one receiver, in the order sent).
// Handles are cheap to copy; every copy counts as one more sender or receiver. A channel closes when all
// its senders or all its receivers are gone (destroyed or reset()): receivers then drain what is queued and
// see Closed, and senders get their message handed back. Closing wakes everybody blocked on the channel.
//
//   auto [tx, rx] = tavro::base::bounded_channel<Chunk>(8);
//   auto worker = tavro::base::spawn_thread({.name = "tavro-encoder"}, [rx = std::move(rx)]() mutable {
//     while (auto chunk = rx.recv()) encode(*chunk);   // ends when every sender is gone
//   });
//   if (!tx.send(next_chunk())) { /* the encoder is gone: the chunk came back in the error */ }
//   tx.reset();                                          // closes the channel; the worker drains and ends
//
// Kinds:
// - bounded_channel(n): send blocks while n messages are queued; try_send fails with Full instead.
// - bounded_channel(0): a rendezvous. send blocks until a receiver has taken the message; try_send
//   succeeds only when a receiver is already waiting in recv / recv_for / recv_until.
// - unbounded_channel(): send never blocks.
// Timed receives wait on a Clock, so tests drive them with a ManualClock. Messages only need to be movable.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <expected>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "base/clock.h"

namespace tavro::base {

// RecvError: why a receive gave no message.
enum class RecvError {
  Empty,    // try_recv: nothing queued right now
  Timeout,  // recv_for / recv_until: the deadline passed with nothing queued
  Closed,   // every sender is gone and everything queued has been received
};

// SendError: why a send handed its message back.
enum class SendError {
  Full,    // try_send: no room (rendezvous: no receiver waiting)
  Closed,  // every receiver is gone
};

// SendFailure: a failed try_send, with the message handed back unchanged.
template <class T>
struct SendFailure {
  SendError reason;
  T message;
};

template <class T>
class Sender;
template <class T>
class Receiver;

namespace internal {

// The state one channel's handles share. All of it is guarded by mutex_.
template <class T>
class ChannelState {
 public:
  explicit ChannelState(std::size_t capacity) : capacity_(capacity) {}

  void add_sender() {
    std::lock_guard lock(mutex_);
    ++senders_;
  }

  void remove_sender() {
    std::lock_guard lock(mutex_);
    if (--senders_ == 0) wake_all();
  }

  void add_receiver() {
    std::lock_guard lock(mutex_);
    ++receivers_;
  }

  void remove_receiver() {
    std::deque<T> dropped;  // destroyed after the lock is released: a message's destructor may do anything
    std::lock_guard lock(mutex_);
    if (--receivers_ == 0) {
      dropped.swap(queue_);
      wake_all();
    }
  }

  bool closed() const {
    std::lock_guard lock(mutex_);
    return closed_locked();
  }

  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
  }

  std::size_t waiting_receivers() const {
    std::lock_guard lock(mutex_);
    return waiting_receivers_;
  }

  std::size_t waiting_senders() const {
    std::lock_guard lock(mutex_);
    return blocked_sends_.size();
  }

  // send: block=false is try_send.
  [[nodiscard]] std::expected<void, SendFailure<T>> send(T message, bool block) {
    std::unique_lock lock(mutex_);
    if (closed_locked()) return give_back(SendError::Closed, message);
    if (blocked_sends_.empty() && queue_.size() < capacity_) {
      queue_.push_back(std::move(message));
      not_empty_.notify_one();
      return {};
    }
    if (!block) {
      // Receivers waiting beyond the messages already there for them take this one at once.
      if (queue_.size() + blocked_sends_.size() < waiting_receivers_) {
        queue_.push_back(std::move(message));
        not_empty_.notify_one();
        return {};
      }
      return give_back(SendError::Full, message);
    }
    // Wait in line with the message still ours: a receiver (or a freed slot) takes it from here, or the
    // channel closes and it goes back to the caller.
    BlockedSend self{&message};
    blocked_sends_.push_back(&self);
    not_empty_.notify_one();
    not_full_.wait(lock, [&] { return self.taken || closed_locked(); });
    if (self.taken) return {};
    blocked_sends_.erase(std::find(blocked_sends_.begin(), blocked_sends_.end(), &self));
    return give_back(SendError::Closed, message);
  }

  [[nodiscard]] std::expected<T, RecvError> try_recv() {
    std::lock_guard lock(mutex_);
    if (auto message = take_locked()) return std::move(*message);
    return std::unexpected(closed_locked() ? RecvError::Closed : RecvError::Empty);
  }

  // recv_until: clock == nullptr waits without a deadline.
  [[nodiscard]] std::expected<T, RecvError> recv_until(SteadyTime deadline, Clock* clock) {
    std::unique_lock lock(mutex_);
    if (auto message = take_locked()) return std::move(*message);
    if (closed_locked()) return std::unexpected(RecvError::Closed);
    ++waiting_receivers_;
    auto ready = [this] { return !queue_.empty() || !blocked_sends_.empty() || closed_locked(); };
    if (clock == nullptr) {
      not_empty_.wait(lock, ready);
    } else {
      clock->wait_until(lock, not_empty_, deadline, ready);
    }
    --waiting_receivers_;
    if (auto message = take_locked()) return std::move(*message);
    return std::unexpected(closed_locked() ? RecvError::Closed : RecvError::Timeout);
  }

 private:
  struct BlockedSend {
    T* message;  // lives in the blocked send() call
    bool taken = false;
  };

  bool closed_locked() const { return senders_ == 0 || receivers_ == 0; }

  void wake_all() {
    not_empty_.notify_all();
    not_full_.notify_all();
  }

  [[nodiscard]] static std::expected<void, SendFailure<T>> give_back(SendError reason, T& message) {
    return std::unexpected(SendFailure<T>{reason, std::move(message)});
  }

  // The next message in order: the queue first, then (rendezvous) the longest-blocked sender's. A slot
  // freed in the queue goes to the longest-blocked sender.
  std::optional<T> take_locked() {
    if (!queue_.empty()) {
      std::optional<T> message(std::move(queue_.front()));
      queue_.pop_front();
      if (!blocked_sends_.empty() && queue_.size() < capacity_) {
        BlockedSend* sender = blocked_sends_.front();
        blocked_sends_.pop_front();
        queue_.push_back(std::move(*sender->message));
        sender->taken = true;
        not_full_.notify_all();
      }
      return message;
    }
    if (!blocked_sends_.empty()) {
      BlockedSend* sender = blocked_sends_.front();
      blocked_sends_.pop_front();
      std::optional<T> message(std::move(*sender->message));
      sender->taken = true;
      not_full_.notify_all();
      return message;
    }
    return std::nullopt;
  }

  mutable std::mutex mutex_;
  std::condition_variable not_empty_;  // receivers wait here
  std::condition_variable not_full_;   // blocked senders wait here
  const std::size_t capacity_;
  std::deque<T> queue_;
  std::deque<BlockedSend*> blocked_sends_;
  std::size_t waiting_receivers_ = 0;
  std::size_t senders_ = 1;
  std::size_t receivers_ = 1;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::size_t capacity) {
  auto state = std::make_shared<ChannelState<T>>(capacity);
  return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace internal

// Sender: the sending end of a channel. Copies are more senders; a moved-from or reset() Sender is no
// sender and its sends fail with Closed. One handle is not meant for concurrent use from several threads:
// give each thread its own copy.
template <class T>
class Sender {
  static_assert(std::is_object_v<T> && std::is_move_constructible_v<T>, "messages must be movable objects");

 public:
  Sender() = default;
  Sender(const Sender& other) : state_(other.state_) {
    if (state_) state_->add_sender();
  }
  Sender(Sender&& other) noexcept = default;
  Sender& operator=(Sender other) noexcept {
    std::swap(state_, other.state_);
    return *this;
  }
  ~Sender() { reset(); }

  // send: queues the message, blocking while the channel is full (rendezvous: until a receiver has taken
  // it). Fails when every receiver is gone, also while blocked, and hands the message back in the error.
  [[nodiscard]] std::expected<void, T> send(T message) {
    if (!state_) return std::unexpected(std::move(message));
    auto sent = state_->send(std::move(message), true);
    if (!sent) return std::unexpected(std::move(sent.error().message));
    return {};
  }

  // try_send: queues the message without blocking. Fails with Full when there is no room (rendezvous: no
  // receiver waiting) and with Closed when every receiver is gone; the error holds the message.
  [[nodiscard]] std::expected<void, SendFailure<T>> try_send(T message) {
    if (!state_) return std::unexpected(SendFailure<T>{SendError::Closed, std::move(message)});
    return state_->send(std::move(message), false);
  }

  // is_closed: true once every receiver is gone (or this handle is no sender).
  bool is_closed() const { return !state_ || state_->closed(); }

  // waiting_receivers: the receivers blocked in recv / recv_for / recv_until now, for diagnostics and
  // tests (a count read under the channel's lock: each of them has released it and is waiting).
  std::size_t waiting_receivers() const { return state_ ? state_->waiting_receivers() : 0; }

  // reset: this handle stops being a sender; the last sender going closes the channel.
  void reset() {
    if (auto state = std::exchange(state_, nullptr)) state->remove_sender();
  }

 private:
  friend std::pair<Sender<T>, Receiver<T>> internal::make_channel<T>(std::size_t);
  explicit Sender(std::shared_ptr<internal::ChannelState<T>> state) : state_(std::move(state)) {}

  std::shared_ptr<internal::ChannelState<T>> state_;
};

// Receiver: the receiving end of a channel. Copies are more receivers, each message goes to one of them.
// A moved-from or reset() Receiver is no receiver and sees the channel Closed. One handle is not meant for
// concurrent use from several threads: give each thread its own copy.
template <class T>
class Receiver {
  static_assert(std::is_object_v<T> && std::is_move_constructible_v<T>, "messages must be movable objects");

 public:
  Receiver() = default;
  Receiver(const Receiver& other) : state_(other.state_) {
    if (state_) state_->add_receiver();
  }
  Receiver(Receiver&& other) noexcept = default;
  Receiver& operator=(Receiver other) noexcept {
    std::swap(state_, other.state_);
    return *this;
  }
  ~Receiver() { reset(); }

  // recv: the next message, blocking until there is one; nullopt once every sender is gone and everything
  // queued has been received.
  [[nodiscard]] std::optional<T> recv() {
    if (!state_) return std::nullopt;
    auto message = state_->recv_until(SteadyTime::max(), nullptr);
    if (!message) return std::nullopt;
    return std::move(*message);
  }

  // try_recv: the next message if one is there now; Empty if not, Closed once every sender is gone and
  // everything queued has been received.
  [[nodiscard]] std::expected<T, RecvError> try_recv() {
    if (!state_) return std::unexpected(RecvError::Closed);
    return state_->try_recv();
  }

  // recv_for: recv_until(clock.now() + timeout, clock).
  [[nodiscard]] std::expected<T, RecvError> recv_for(Duration timeout, Clock& clock = system_clock()) {
    return recv_until(deadline_after(clock.now(), timeout), clock);
  }

  // recv_until: the next message, waiting on clock until the deadline; Timeout when the deadline is reached
  // with nothing there, Closed once every sender is gone and everything queued has been received. A message
  // that is there is returned even when the deadline has already passed.
  [[nodiscard]] std::expected<T, RecvError> recv_until(SteadyTime deadline, Clock& clock = system_clock()) {
    if (!state_) return std::unexpected(RecvError::Closed);
    return state_->recv_until(deadline, &clock);
  }

  // size: the number of messages queued now (not counting those of senders blocked on a rendezvous).
  std::size_t size() const { return state_ ? state_->size() : 0; }

  // waiting_senders: the senders blocked in send now, for diagnostics and tests (read under the channel's
  // lock: each of them has released it and is waiting).
  std::size_t waiting_senders() const { return state_ ? state_->waiting_senders() : 0; }

  // reset: this handle stops being a receiver; the last receiver going closes the channel, drops what is
  // queued and wakes every blocked sender with its message.
  void reset() {
    if (auto state = std::exchange(state_, nullptr)) state->remove_receiver();
  }

 private:
  friend std::pair<Sender<T>, Receiver<T>> internal::make_channel<T>(std::size_t);
  explicit Receiver(std::shared_ptr<internal::ChannelState<T>> state) : state_(std::move(state)) {}

  std::shared_ptr<internal::ChannelState<T>> state_;
};

// bounded_channel: a channel holding at most `capacity` queued messages; 0 makes a rendezvous channel.
template <class T>
std::pair<Sender<T>, Receiver<T>> bounded_channel(std::size_t capacity) {
  return internal::make_channel<T>(capacity);
}

// unbounded_channel: a channel whose send never blocks (memory is the limit: use it where the sender's rate
// is bounded by something else).
template <class T>
std::pair<Sender<T>, Receiver<T>> unbounded_channel() {
  return internal::make_channel<T>(std::numeric_limits<std::size_t>::max());
}

}  // namespace tavro::base
