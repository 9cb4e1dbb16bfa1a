/*
 * Answers from the file's stated length, without captioning anything: file_captions_probe refuses
 * a length above the limit, speed_ratio picks the seconds of work per second of media, and
 * probe_estimate multiplies the two. An unknown length makes both "seconds" and "estimate" null.
 */
#include "viewing/file_captions/file_captions_probe.h"

#include <algorithm>
#include <string>

#include "core/app.h"
#include "meeting/saved_notes/notes_folder.h"
#include "viewing/file_captions/file_captions.h"
#include "viewing/file_captions/media_length.h"

namespace tavro::app::viewing {
namespace {

nlohmann::json probe_number_or_null(const std::optional<double>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

}  // namespace

double speed_ratio(std::optional<double> measured, bool gpu_recognition, std::string_view accelerator) {
  if (measured) return *measured;
  return gpu_recognition && accelerator != "cpu" && accelerator != "cuda" ? 0.4 : 1.5;
}

std::optional<double> probe_estimate(std::optional<double> seconds, double ratio) {
  if (!seconds) return std::nullopt;
  // The floor keeps short and empty files from promising no time at all: 2 s at 0.4 would be 0.8
  // and gives 1.0.
  return std::max(1.0, *seconds * ratio);
}

Result<nlohmann::json> file_captions_probe(core::App& app, const std::filesystem::path& path, bool gpu_recognition) {
  const std::optional<double> seconds = TAVRO_TRY(media_length(path));
  // A file that states no length cannot be judged here and passes.
  if (seconds && *seconds > kMaxSeconds) return fail(ErrorKind::InvalidInput, std::string(kTooLong));
  const settings::Settings settings = app.state().settings_in_force();
  const double ratio = speed_ratio(file_captions(app).speed->copy(), gpu_recognition, settings.accelerator);
  return nlohmann::json{
      {"dir", meeting::saved_notes_dir(app).string()},
      {"estimate", probe_number_or_null(probe_estimate(seconds, ratio))},
      {"mask", settings.mask_personal},
      {"max", kMaxSeconds},
      {"seconds", probe_number_or_null(seconds)},
  };
}

}  // namespace tavro::app::viewing
