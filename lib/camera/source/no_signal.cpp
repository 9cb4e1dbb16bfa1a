/*
 * Fills the no-signal frame with plain_frame_fill, its colours checked at compile time.
 */
#include "camera/source/no_signal.h"

namespace tavro::camera {

static_assert(PLAIN_Y == 30 && PLAIN_U == 0x82 && PLAIN_V == 0x7F);

void fill_no_signal_frame(Nv12Frame& frame) { plain_frame_fill(frame); }

}  // namespace tavro::camera
