#include "viewing/file_captions/file_captions.h"

#include "core/app.h"
#include "core/state/app_state.h"

namespace tavro::app::viewing {

std::string_view file_captions_state_word(FileCaptionsState state) {
  switch (state) {
    case FileCaptionsState::None: return "";
    case FileCaptionsState::Decoding: return "decoding";
    case FileCaptionsState::Loading: return "loading";
    case FileCaptionsState::Running: return "running";
    case FileCaptionsState::Paused: return "paused";
    case FileCaptionsState::Finishing: return "finishing";
    case FileCaptionsState::Done: return "done";
    case FileCaptionsState::Failed: return "failed";
    case FileCaptionsState::Cancelled: return "cancelled";
  }
  return "";
}

FileCaptions& file_captions(const core::App& app) { return app.state().features.get<FileCaptions>(); }

bool file_captions_running(const FileCaptions& record) {
  return record.run.read([](const std::optional<FileCaptionsRun>& run) noexcept { return run.has_value(); });
}

}  // namespace tavro::app::viewing
