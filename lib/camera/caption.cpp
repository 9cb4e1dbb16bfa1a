#include "camera/caption.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "base/unicode.h"

namespace tavro::camera {

CaptionLook camera_caption_look(std::string_view contrast, double background_opacity) {
  if (contrast == "yellow") return {.opacity = 1.0F, .text = {255, 225, 77}, .background = {0, 0, 0}};
  if (contrast == "white") return {.opacity = 1.0F, .text = {255, 255, 255}, .background = {0, 0, 0}};
  const double opacity = std::isfinite(background_opacity) ? std::min(1.0, std::max(0.5, background_opacity)) : 0.9;
  return {.opacity = static_cast<float>(opacity), .text = {243, 245, 248}, .background = {12, 14, 19}};
}

namespace {

bool white_at(std::string_view text, std::size_t at, std::size_t& size) {
  const base::CodePoint cp = base::next_code_point(text, at);
  size = std::max<std::size_t>(cp.size, 1);
  return cp.valid && base::is_white_space(cp.value);
}

}  // namespace

std::vector<std::size_t> word_starts(std::string_view text) {
  std::vector<std::size_t> starts;
  bool after_white = false;
  for (std::size_t at = 0, size = 0; at < text.size(); at += size) {
    const bool white = white_at(text, at, size);
    if (at > 0 && after_white && !white) starts.push_back(at);
    after_white = white;
  }
  return starts;
}

std::string_view caption_tail(std::string_view text, const std::function<bool(std::string_view)>& fits) {
  if (fits(text)) return text;
  const std::vector<std::size_t> starts = word_starts(text);
  std::size_t lo = 0;
  std::size_t hi = starts.size();
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (fits(text.substr(starts[mid]))) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  if (lo < starts.size()) return text.substr(starts[lo]);
  // Not even the last word fits in two lines: it is drawn whole, broken inside itself.
  std::size_t last_word = 0;
  for (std::size_t at = 0, size = 0; at < text.size(); at += size) {
    if (white_at(text, at, size)) last_word = at + size;
  }
  return text.substr(last_word);
}

}  // namespace tavro::camera
