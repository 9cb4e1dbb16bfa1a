// Camera pictures: the frames the program writes to the camera "Tavro Camera" that other applications pick.
//
// - "camera/frame_layout.h": the frame's size and planes (WIDTH, HEIGHT, NV12_SIZE, Nv12Frame), the camera's
//   label, the reader's time limits and the plain picture.
// - "camera/compose.h": BgraImage and the 1280 x 720 Canvas; a webcam picture fitted to cover it
//   (image_fit_cover, cover_column_table), the overlay blended (image_blend_over), NV12 out (bgra_to_nv12).
// - "camera/frame_channel.h": the attached writer of the loopback device (FrameSection): open with the plain
//   picture first, publish, close, and the readers' presence.
// - "camera/caption.h": CaptionLook from the caption settings, word starts, and which tail of a caption is drawn.
// - "camera/paint.h": the caption overlay painted with Cairo and Pango in the program's caption font.
//
//   namespace camera = tavro::camera;
//   auto section = camera::frame_section_open(loopback);
//   auto painter = camera::caption_painter_create(camera::camera_caption_look("auto", 0.9), font_bytes);
//   camera::Canvas canvas;
//   camera::image_fit_cover(canvas, webcam_picture);
//   if (auto overlay = camera::caption_paint(*painter, text)) camera::image_blend_over(canvas.surface(), *overlay, 0,
//   480); auto frame = std::make_unique<camera::Nv12Frame>(); camera::bgra_to_nv12(canvas, *frame); if (auto sent =
//   camera::frame_publish(*section, *frame); !sent) camera::frame_section_close(std::move(*section));
#pragma once

#include "camera/caption.h"
#include "camera/compose.h"
#include "camera/frame_channel.h"
#include "camera/frame_layout.h"
#include "camera/paint.h"
