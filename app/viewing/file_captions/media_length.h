// The length of a media file as its header states it, read without decoding any sound.
//
//   auto length = media_length(path);   // 600.0, or none when the header does not say
#pragma once

#include <filesystem>
#include <optional>

#include "base/error.h"
#include "viewing/file_captions/media_open.h"

namespace tavro::app::viewing {

// track_length: the track's stated duration in seconds: its frames through its time base; without a time base
// its frames divided by its rate; none without stated frames (or with a count or time base that is not a
// finite, non-negative length).
std::optional<double> track_length(const MediaTrack& track);

// media_length: track_length of the file's chosen track (media_open), the reader released before it answers.
// Fails with media_open's words.
[[nodiscard]] Result<std::optional<double>> media_length(const std::filesystem::path& path);

}  // namespace tavro::app::viewing
