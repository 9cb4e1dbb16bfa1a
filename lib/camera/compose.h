// The camera picture's pixel work: a webcam picture fitted to cover the canvas, the caption overlay blended onto
// it, and the result converted to NV12. Plain integer code on packed buffers; the rounding is exact and part of
// the picture's contract (a reader's no-signal picture and ours must be the same bytes).
//
//   Canvas canvas;                                        // 1280 x 720, the plain colour
//   image_fit_cover(canvas, webcam);                      // any size; 0 x 0 leaves the canvas as it is
//   image_blend_over(canvas.surface(), overlay, 0, 480);  // the 1280 x 240 caption overlay, premultiplied
//   bgra_to_nv12(canvas, *frame);                         // frame: a Nv12Frame
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "camera/frame_layout.h"

namespace tavro::camera {

// BgraImage: width x height pixels, rows top to bottom without padding, each pixel the bytes B, G, R, A.
struct BgraImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> bytes;

  friend bool operator==(const BgraImage&, const BgraImage&) = default;
};

// BgraSurface: a picture drawn into in place: width x height BGRA pixels in `bytes` (at least width x height x 4).
struct BgraSurface {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::span<std::uint8_t> bytes;
};

inline BgraSurface surface_of(BgraImage& image) { return {image.width, image.height, image.bytes}; }

// CANVAS_SIZE: the canvas's bytes, 1280 x 720 x 4.
inline constexpr std::size_t CANVAS_SIZE = std::size_t{WIDTH} * HEIGHT * 4;
// kCanvasColour: the plain canvas, #0F1114, as B, G, R.
inline constexpr std::uint8_t kCanvasBlue = 0x14;
inline constexpr std::uint8_t kCanvasGreen = 0x11;
inline constexpr std::uint8_t kCanvasRed = 0x0F;

// Canvas: the 1280 x 720 picture every frame is composed in; no other size exists.
class Canvas {
 public:
  // Canvas: filled with the plain colour, opaque.
  Canvas();
  // fill: every pixel B, G, R with A 255.
  void fill(std::uint8_t blue, std::uint8_t green, std::uint8_t red);

  std::span<std::uint8_t, CANVAS_SIZE> bytes() { return std::span<std::uint8_t, CANVAS_SIZE>(bytes_); }
  std::span<const std::uint8_t, CANVAS_SIZE> bytes() const {
    return std::span<const std::uint8_t, CANVAS_SIZE>(bytes_);
  }
  BgraSurface surface() { return {WIDTH, HEIGHT, bytes_}; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// CoverFit: how a picture of w x h covers the canvas: num / den source pixels per canvas pixel, and the first
// used column and row of the picture (the overhang is cut equally on both sides; one of them is always 0).
struct CoverFit {
  std::uint64_t num = 1;
  std::uint64_t den = 1;
  std::uint64_t x_off = 0;
  std::uint64_t y_off = 0;

  friend bool operator==(const CoverFit&, const CoverFit&) = default;
};

// cover_fit: the fit of a picture of `width` x `height` (both above 0) on the canvas.
CoverFit cover_fit(std::uint32_t width, std::uint32_t height);

// cover_column_table: for each canvas column, the byte offset of its source pixel within a picture row of
// `width` pixels: the column's centre sampled, at most the last pixel.
std::vector<std::uint32_t> cover_column_table(const CoverFit& fit, std::uint32_t width);

// image_fit_cover: `picture` scaled to cover the whole canvas keeping its aspect ratio, nearest pixel, its B, G,
// R copied and A set to 255. A picture of width or height 0, or with fewer than width x height x 4 bytes, leaves
// the canvas unchanged.
void image_fit_cover(Canvas& canvas, const BgraImage& picture);

// image_blend_over: the premultiplied `overlay` drawn over `destination` with its top left corner at x, y,
// clipped to the destination. Overlay pixels of alpha 0 leave the destination alone; the destination's A bytes
// are not changed. An overlay with fewer than width x height x 4 bytes draws nothing.
void image_blend_over(BgraSurface destination, const BgraImage& overlay, std::uint32_t x, std::uint32_t y);

// bgra_to_nv12: the canvas in NV12, integer BT.601 studio range (Y 16..235, U and V 16..240); chroma from the
// rounded average of each 2 x 2 block. The A bytes play no part.
void bgra_to_nv12(const Canvas& canvas, Nv12Frame& out);

}  // namespace tavro::camera
