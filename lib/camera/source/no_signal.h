// The picture a camera reader shows when no fresh frame of the program's is to be had: dark grey, the same
// bytes as the plain picture (frame_layout.h), so that a reader cannot tell a writer that is late from one that
// shows nothing.
//
//   auto picture = std::make_unique<Nv12Frame>();
//   fill_no_signal_frame(*picture);   // byte 0: 30; byte 921,600: 0x82 (U); byte 921,601: 0x7F (V)
#pragma once

#include "camera/frame_layout.h"

namespace tavro::camera {

// fill_no_signal_frame: `frame` becomes the no-signal picture: the 720 luma rows all 30, the 360 chroma rows
// 0x82 and 0x7F alternating, U first.
void fill_no_signal_frame(Nv12Frame& frame);

}  // namespace tavro::camera
