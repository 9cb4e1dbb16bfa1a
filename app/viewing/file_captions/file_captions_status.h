// The file-captions status as the pages see it: its JSON form, the event "file-captions" that carries it, and
// how a pause or a resume moves it.
//
//   file_captions_emit(app, file_captions(app).status);   // after every change, no lock held
#pragma once

#include <nlohmann/json.hpp>

#include "viewing/file_captions/file_captions.h"

namespace tavro::app::core {
class App;
}  // namespace tavro::app::core

namespace tavro::app::viewing {

// kFileCaptionsEvent: the event that tells every window where the run stands.
inline constexpr std::string_view kFileCaptionsEvent = "file-captions";

// file_captions_status_json: {"cues", "done", "elapsed", "error", "id", "left", "seconds", "state"}; an absent
// value and a number that is not finite are null.
nlohmann::json file_captions_status_json(const FileCaptionsStatus& status);

// file_captions_emit: sends "file-captions" with the status's JSON form to every window. The form is taken
// under the status lock and sent after its release; a failed send is ignored.
void file_captions_emit(core::App& app, const SharedFileCaptionsStatus& status);

// pause_state: the stage after a pause (`on`) or a resume in `state`: decoding, loading and running pause; a
// paused run resumes as running; every other stage stays.
FileCaptionsState pause_state(FileCaptionsState state, bool on);

}  // namespace tavro::app::viewing
