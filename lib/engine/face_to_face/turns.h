// Whose turn it is at one table: in a face-to-face conversation by turns, the room view says who holds the
// turn and the session reads it each time it decides whose utterance it heard. One `Turns` is made at the
// program's start and shared by reference counting; it keeps its last value between sessions.
//
//   auto turns = std::make_shared<Turns>();
//   set_face_turn(*turns, true);                          // the command thread: the user holds the turn
//   if (turns->mine.load(std::memory_order_relaxed)) ...  // the listening thread, without a lock
#pragma once

#include <atomic>

namespace tavro::engine {

// Turns: `mine` is true while the user holds the turn, false while the person across the table does.
struct Turns {
  std::atomic<bool> mine{false};
};
static_assert(std::atomic<bool>::is_always_lock_free);

// set_face_turn: gives the turn to the user (`mine`) or to the other person.
void set_face_turn(Turns& turns, bool mine);

}  // namespace tavro::engine
