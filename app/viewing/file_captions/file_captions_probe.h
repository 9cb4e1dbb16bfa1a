// The probe the page asks before a start: the file's length from its header, refused above two hours, and about
// how long captioning it takes, from the speed the last run measured or the kind of recognition this computer
// has.
//
//   auto answer = file_captions_probe(app, path, /*gpu_recognition=*/false);
//   // {"dir": "/home/me/.local/share/tavro/meeting-notes", "estimate": 900.0, "mask": false, "max": 7200,
//   //  "seconds": 600.0}
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "viewing/file_captions/media_decode.h"

namespace tavro::app::core {
class App;
}

namespace tavro::app::viewing {

// kMaxSeconds: the longest media accepted, in seconds; kTooLong (media_decode.h): the refusal of a longer one.
inline constexpr int kMaxSeconds = 7200;

// speed_ratio: seconds of work per second of media: the measured speed when there is one; else 0.4 when
// recognition runs on the graphics card and the accelerator is neither "cpu" nor "cuda"; else 1.5.
double speed_ratio(std::optional<double> measured, bool gpu_recognition, std::string_view accelerator);

// probe_estimate: about how many seconds captioning `seconds` of media takes at `ratio`, at least 1; none
// without a length.
std::optional<double> probe_estimate(std::optional<double> seconds, double ratio);

// file_captions_probe: the probe object {"dir", "estimate", "mask", "max", "seconds"} of the file at `path`: its
// length (media_length; null when not stated), the estimate, the saved-notes folder the subtitles go to, the
// setting mask_personal and kMaxSeconds. Fails with media_length's words, or InvalidInput kTooLong above
// kMaxSeconds (exactly kMaxSeconds passes). Reads the file: run it on the blocking pool.
[[nodiscard]] Result<nlohmann::json> file_captions_probe(core::App& app, const std::filesystem::path& path,
                                                         bool gpu_recognition);

}  // namespace tavro::app::viewing
