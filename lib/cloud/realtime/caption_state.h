// The caption state of a realtime recognizer: the record its session's thread and the engine's handle share.
// The thread appends the pieces it hears and says how far audio was sent and text is final; the handle takes
// finished pieces, watches the partial ones and says how far it wants final text and has taken it. Every
// position is a sample at 16 kHz on the session's timeline, for writer and reader alike. One lock guards the
// state; `stop` beside it is read without the lock.
//
//   {
//     std::lock_guard lock(shared->mutex);
//     if (shared->state.since) ...;       // a stream is live
//   }
//   shared->stop = true;                  // the thread ends at the start of its next turn
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tavro::cloud {

// Piece: one recognised token of text.
struct Piece {
  std::string text;                                             // as the service gave it (it may begin with a blank)
  std::uint64_t at = 0;                                         // its position: the span's end
  std::optional<std::pair<std::uint64_t, std::uint64_t>> span;  // (start, end) on the session's timeline
  std::optional<std::string> language;                          // the code the service gave it

  friend bool operator==(const Piece&, const Piece&) = default;
};

// piece_key: where the piece is ordered: the start of its span, or `at` without one.
inline std::uint64_t piece_key(const Piece& piece) { return piece.span ? piece.span->first : piece.at; }

// piece_end: the end of its span, or `at` without one.
inline std::uint64_t piece_end(const Piece& piece) { return piece.span ? piece.span->second : piece.at; }

// State: created with every position 0, `since` unset and every list empty. Positions are never lowered.
struct State {
  std::deque<Piece> finals;             // final pieces not yet taken, in arrival order (the thread appends)
  std::vector<Piece> partial;           // the non-final pieces of the latest result
  std::uint64_t sent = 0;               // audio before it has been sent
  std::uint64_t final_to = 0;           // results before it are final
  std::uint64_t finalize_to = 0;        // the handle wants final results up to here
  std::uint64_t taken_to = 0;           // the engine has taken the pieces before it
  std::optional<std::uint64_t> since;   // the first sample sent on the current connection; unset while not live
  std::uint64_t session = 0;            // raised by one with every connection installed
  std::deque<std::uint64_t> endpoints;  // ends of utterances, strictly increasing
  std::uint64_t forced_to = 0;          // the highest position a finalize message covered

  friend bool operator==(const State&, const State&) = default;
};

// Shared: the state under its lock; the thread notifies `changed` after each update a waiting handle could
// care about. The state is written only under the lock and no update throws halfway, so a holder never leaves
// it half changed.
struct Shared {
  std::mutex mutex;
  State state;  // guarded by mutex
  std::condition_variable changed;
  std::atomic<bool> stop{false};  // set by the handle, outside the lock
};

// operator<<: the records in diagnostics, "Piece { text, at, span, language }" and "State { finals, partial,
// sent, final_to, finalize_to, taken_to, since, session, endpoints, forced_to }", each field named.
std::ostream& operator<<(std::ostream& out, const Piece& piece);
std::ostream& operator<<(std::ostream& out, const State& state);

}  // namespace tavro::cloud
