// The webcams on Linux: the V4L2 capture nodes, asked through the V4L2 call table (v4l2_calls.h), streamed
// through memory-mapped buffers and turned into BGRA by libv4lconvert (MJPEG decoded, YUYV and the other
// common formats converted to RGB24, then widened). See "platform/webcams.h".
//
// Listing opens each /dev/video* node for a moment and keeps those whose device capabilities offer video
// capture (a webcam's metadata node offers only metadata), named by their card name. The modes are the native
// formats libv4lconvert can turn, each size with each rate: a stepwise or continuous size range counts as its
// largest size, a device that lists no interval as 30 frames a second, and a frame interval (seconds per
// frame) of n/d as d/n frames a second.
//
//   auto webcams = v4l2_webcams();
//   auto nodes = webcams->devices();         // {"/dev/video0", "Integrated Camera"}, ...
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/linux/v4l2_calls.h"
#include "platform/webcams.h"

namespace tavro::platform {

// kWebcamBuffers: the memory-mapped buffers asked of a webcam.
inline constexpr std::uint32_t kWebcamBuffers = 4;

// v4l2_webcams: the capture nodes found in `nodes` (a /dev folder) over `calls`; `calls` must outlive it and
// its streams.
std::unique_ptr<Webcams> v4l2_webcams(const V4l2Calls& calls = system_v4l2_calls(),
                                      std::filesystem::path nodes = "/dev");

// v4l2_convertible: whether libv4lconvert turns the device's pixel format `fourcc` into RGB24.
bool v4l2_convertible(std::uint32_t fourcc);

}  // namespace tavro::platform
