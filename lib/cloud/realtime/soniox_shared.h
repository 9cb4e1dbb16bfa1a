// The record a realtime recognition session's thread and the engine's handle share: what the thread has sent
// and received, and what the handle wants and has taken. One lock guards every field but `closing`; the thread
// notifies `changed` after each update a waiting handle could care about.
//
//   {
//     std::lock_guard lock(shared->mutex);
//     if (shared->since) ...;           // a stream is live
//   }
//   shared->closing = true;             // the thread ends at the start of its next turn
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "cloud/realtime/recognised_text.h"

namespace tavro::cloud {

// SonioxShared: created with every position 0, `since` unset and every list empty. Positions are never lowered.
struct SonioxShared {
  std::mutex mutex;
  // Guarded by `mutex`:
  std::optional<std::uint64_t> since;   // the first sample sent on the current connection; unset while not live
  std::deque<CloudPiece> finals;        // final pieces in arrival order (the thread appends, the handle removes)
  std::vector<CloudPiece> partials;     // the non-final pieces of the latest result
  std::deque<std::uint64_t> endpoints;  // ends of utterances, strictly increasing
  std::uint64_t sent_to = 0;            // audio before it has been sent
  std::uint64_t final_to = 0;           // results before it are final
  std::uint64_t finalize_to = 0;        // the handle wants final results up to here
  std::uint64_t taken_to = 0;           // the engine has taken the pieces before it
  std::uint64_t generation = 0;         // raised by one with every connection installed
  std::uint64_t finalize_sent_to = 0;   // the highest position a finalize message covered

  std::condition_variable changed;   // the thread notifies every waiter
  std::atomic<bool> closing{false};  // set by the handle, outside the lock
};

}  // namespace tavro::cloud
