// The caption's look on the camera and the rule for what part of a caption is drawn: the whole text when it fits
// in two lines, else the longest tail from a word start that does, so the newest words always show.
//
//   const CaptionLook look = camera_caption_look(settings.caption_contrast, settings.caption_bg);
//   std::string_view drawn = caption_tail(text, [&](std::string_view part) { return lines_of(part) < 3; });
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace tavro::camera {

// Rgb: a colour's red, green and blue bytes.
struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;

  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// CaptionLook: the background box's alpha (0.5 to 1.0), the text colour and the box colour.
struct CaptionLook {
  float opacity = 0.9F;
  Rgb text{243, 245, 248};
  Rgb background{12, 14, 19};

  friend bool operator==(const CaptionLook&, const CaptionLook&) = default;
};

// camera_caption_look: the look for the caption contrast word and the background opacity. "yellow" (exactly):
// #FFE14D on black, opaque; "white": white on black, opaque; any other word: #F3F5F8 on #0C0E13 with the
// opacity limited to 0.5..1.0 (0.9 when it is not a finite number).
CaptionLook camera_caption_look(std::string_view contrast, double background_opacity);

// word_starts: the byte offsets of `text`'s word starts, increasing: every position above 0 whose character is
// not white space while the one before it is (the Unicode White_Space property). Bytes that are no UTF-8 count
// as characters that are not white space.
std::vector<std::size_t> word_starts(std::string_view text);

// caption_tail: the part of `text` to draw. `fits` tells whether a part lays out in fewer than three lines (false
// when it cannot be laid out). The whole text when it fits; else the longest tail from a word start that fits
// (found by a binary search: about log2(words) + 1 calls); else the part after the last white space, the last
// word, drawn even though it does not fit (a text without white space is drawn whole).
std::string_view caption_tail(std::string_view text, const std::function<bool(std::string_view)>& fits);

}  // namespace tavro::camera
