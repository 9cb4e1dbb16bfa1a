/*
 * Stores the turn flag with one relaxed atomic write, which orders no other memory.
 */
#include "engine/face_to_face/turns.h"

namespace tavro::engine {

void set_face_turn(Turns& turns, bool mine) { turns.mine.store(mine, std::memory_order_relaxed); }

}  // namespace tavro::engine
