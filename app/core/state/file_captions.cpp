#include "core/state/file_captions.h"

#include "core/app.h"

namespace tavro::app::core {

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

bool file_captions_running(App& app) {
  if (!app.state_registered()) return false;
  return app.state().file_captions.run.read(
      [](const std::optional<FileCaptionsRun>& run) noexcept { return run.has_value(); });
}

}  // namespace tavro::app::core
