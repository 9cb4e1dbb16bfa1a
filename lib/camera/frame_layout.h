// The camera's frames as the device carries them: one NV12 picture of 1280 x 720 with rows of 1280 bytes and
// no padding, the luma plane (720 rows) and then the chroma plane (360 rows of U and V bytes interleaved, U
// first, each pair for a 2 x 2 block of pixels). Header-only: the writer here and the camera's readers share it.
//
//   auto frame = std::make_unique<tavro::camera::Nv12Frame>();   // 1.3 MiB: never on the stack
//   tavro::camera::plain_frame_fill(*frame);                      // the plain dark picture
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavro::camera {

inline constexpr std::uint32_t WIDTH = 1280;
inline constexpr std::uint32_t HEIGHT = 720;
// NV12_SIZE: one frame's bytes, 1280 x 720 x 3 / 2.
inline constexpr std::size_t NV12_SIZE = std::size_t{WIDTH} * HEIGHT * 3 / 2;
static_assert(NV12_SIZE == 1'382'400);
// LUMA_OFFSET, CHROMA_OFFSET: where the two planes start in a frame.
inline constexpr std::size_t LUMA_OFFSET = 0;
inline constexpr std::size_t CHROMA_OFFSET = std::size_t{WIDTH} * HEIGHT;
static_assert(CHROMA_OFFSET == 921'600);

// Nv12Frame: exactly one frame; a buffer of another size is another type.
using Nv12Frame = std::array<std::uint8_t, NV12_SIZE>;

// kCameraLabel: the device name other applications see and pick.
inline constexpr std::string_view kCameraLabel = "Tavro Camera";
// kStaleMs: a reader shows its no-signal picture once this long has passed without a frame.
inline constexpr std::int64_t kStaleMs = 1000;
// kReaderGoneMs: a reader last seen longer ago than this is gone.
inline constexpr std::int64_t kReaderGoneMs = 2000;

// The plain picture, the canvas colour #0F1114 in NV12: the same bytes as a reader's no-signal picture.
inline constexpr std::uint8_t PLAIN_Y = 30;
inline constexpr std::uint8_t PLAIN_U = 130;
inline constexpr std::uint8_t PLAIN_V = 127;

// plain_frame_fill: `frame` becomes the plain picture.
inline void plain_frame_fill(Nv12Frame& frame) {
  std::fill(frame.begin(), frame.begin() + CHROMA_OFFSET, PLAIN_Y);
  for (std::size_t i = CHROMA_OFFSET; i < NV12_SIZE; i += 2) {
    frame[i] = PLAIN_U;
    frame[i + 1] = PLAIN_V;
  }
}

}  // namespace tavro::camera
