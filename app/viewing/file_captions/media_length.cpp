#include "viewing/file_captions/media_length.h"

#include <cmath>
#include <utility>

namespace tavro::app::viewing {

std::optional<double> track_length(const MediaTrack& track) {
  if (!track.frames || *track.frames < 0) return std::nullopt;
  const auto frames = *track.frames;
  double seconds = 0;
  if (track.time_base_num > 0 && track.time_base_den > 0) {
    // Whole seconds first, then the fraction, so that a long count keeps its precision.
    // Whole time-base periods first, then the fraction, in floating point: no product of two stated numbers
    // can overflow.
    const auto num = static_cast<double>(track.time_base_num);
    const auto den = static_cast<double>(track.time_base_den);
    seconds = static_cast<double>(frames / track.time_base_den) * num +
              static_cast<double>(frames % track.time_base_den) * num / den;
  } else if (track.rate > 0) {
    seconds = static_cast<double>(frames) / track.rate;
  } else {
    return std::nullopt;
  }
  if (!std::isfinite(seconds) || seconds < 0) return std::nullopt;
  return seconds;
}

Result<std::optional<double>> media_length(const std::filesystem::path& path) {
  auto opened = media_open(path);
  if (!opened) return std::unexpected(std::move(opened.error()));
  const MediaTrack track = std::move(opened->track);
  *opened = OpenedMedia{};  // the reader and the file go before the answer
  return track_length(track);
}

}  // namespace tavro::app::viewing
