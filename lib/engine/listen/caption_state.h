// The text state of a real-time recognizer, shared between its worker (which appends what it hears) and the
// reader of its text (which takes finished pieces and watches the partial ones). The session loop does not use
// it. Positions are samples at 16 kHz, for writer and reader alike.
//
//   auto shared = std::make_shared<Shared>();
//   {
//     std::lock_guard lock(shared->mutex);
//     if (!shared->poisoned) shared->state.finals.push_back(Piece{.text = "hello", .at = 16000});
//   }
//   shared->changed.notify_all();
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavro::engine {

struct Piece {
  std::string text;                                             // as the recognizer gave it
  std::uint64_t at = 0;                                         // its position
  std::optional<std::pair<std::uint64_t, std::uint64_t>> span;  // (start, end) where the recognizer gave times
  std::optional<std::string> language;                          // the language it assigned

  friend bool operator==(const Piece&, const Piece&) = default;
};

struct State {
  std::deque<Piece> finals;             // finished pieces not yet taken, oldest first
  std::vector<Piece> partial;           // the text that may still change
  std::uint64_t sent = 0;               // audio sent up to here
  std::uint64_t final_to = 0;           // the text is final up to here
  std::uint64_t finalize_to = 0;        // finalising asked for up to here
  std::uint64_t taken_to = 0;           // finished text taken by the reader up to here
  std::optional<std::uint64_t> since;   // where the pending text runs from; none: nothing pending
  std::uint64_t session = 0;            // the recognizer session's number
  std::deque<std::uint64_t> endpoints;  // end points the recognizer reported, oldest first
  std::uint64_t forced_to = 0;          // the text was forced final up to here

  friend bool operator==(const State&, const State&) = default;
};

// Shared: the state under its mutex, signalled on every change. A holder that fails while changing the state
// sets `poisoned` before it lets go: neither side uses the state afterwards. `stop` is read without the lock.
struct Shared {
  std::mutex mutex;
  State state;            // guarded by mutex
  bool poisoned = false;  // guarded by mutex
  std::condition_variable changed;
  std::atomic<bool> stop{false};
};

}  // namespace tavro::engine
