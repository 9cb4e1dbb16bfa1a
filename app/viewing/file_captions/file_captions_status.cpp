#include "viewing/file_captions/file_captions_status.h"

#include <cmath>
#include <optional>

#include "core/app.h"

namespace tavro::app::viewing {
namespace {

nlohmann::json number_or_null(double value) { return std::isfinite(value) ? nlohmann::json(value) : nullptr; }

nlohmann::json number_or_null(const std::optional<double>& value) {
  return value ? number_or_null(*value) : nlohmann::json(nullptr);
}

nlohmann::json text_or_null(const std::optional<std::string>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

}  // namespace

nlohmann::json file_captions_status_json(const FileCaptionsStatus& status) {
  return {
      {"cues", status.cues},
      {"done", number_or_null(status.done)},
      {"elapsed", number_or_null(status.elapsed)},
      {"error", text_or_null(status.error)},
      {"id", text_or_null(status.id)},
      {"left", number_or_null(status.left)},
      {"seconds", number_or_null(status.seconds)},
      {"state", file_captions_state_word(status.state)},
  };
}

void file_captions_emit(core::App& app, const SharedFileCaptionsStatus& status) {
  // Copied under the lock, sent after it: no lock is held across a call into the page host.
  (void)app.emitter().emit_all(kFileCaptionsEvent, file_captions_status_json(status->copy()));
}

FileCaptionsState pause_state(FileCaptionsState state, bool on) {
  switch (state) {
    case FileCaptionsState::Decoding:
    case FileCaptionsState::Loading:
    case FileCaptionsState::Running: return on ? FileCaptionsState::Paused : state;
    case FileCaptionsState::Paused: return on ? FileCaptionsState::Paused : FileCaptionsState::Running;
    default: return state;
  }
}

}  // namespace tavro::app::viewing
